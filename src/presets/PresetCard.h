#pragma once

#include "model/UserPreset.h"

#include <QAbstractButton>

// One preset on the setup screen: its icon, name and time on a rounded card that starts it when
// clicked. Names are the user's and drawn as plain text, cut with an ellipsis when too long.
class PresetCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int cardHeight = 44;

    explicit PresetCard(const UserPreset& preset, QWidget* parent = nullptr);

    const UserPreset& preset() const { return m_preset; }
    bool isHovering() const { return m_hovering; }
    QColor currentFill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    UserPreset m_preset;
    bool m_hovering = false;
};
