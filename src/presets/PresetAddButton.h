#pragma once

#include <QAbstractButton>

// The setup screen's invitation while there are no presets: a plain button with an add icon, a
// title and a line that says what presets are for.
class PresetAddButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PresetAddButton(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_title;
    QString m_detail;
    bool m_hovering = false;
};
