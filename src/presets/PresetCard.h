#pragma once

#include "model/UserPreset.h"

#include <QAbstractButton>

#include <optional>

class AppModel;
class QMenu;

// One preset on the setup screen: its icon, name and summary, and the key of the main menu that
// starts it, on a rounded card. A click starts the preset; the context menu starts it or opens it
// in the presets tab. Names and summaries are drawn as plain text, cut with "…" when too long.
class PresetCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumHeight = 50;

    PresetCard(AppModel& model, const UserPreset& preset, int index, QWidget* parent = nullptr);

    const UserPreset& preset() const { return m_preset; }
    int index() const { return m_index; }
    std::optional<QString> badge() const;
    bool isHovering() const { return m_hovering; }
    QColor currentFill() const;
    // The two lines as drawn at the present width.
    QString shownName() const;
    QString shownSummary() const;
    // The context menu's items, in a new menu owned by parent.
    QMenu* makeContextMenu(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void start();
    void edit();
    qreal badgeWidth() const;
    qreal textLeft() const;
    qreal textWidth() const;

    AppModel& m_model;
    UserPreset m_preset;
    int m_index;
    bool m_hovering = false;
};
