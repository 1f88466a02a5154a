#pragma once

#include "model/DurationOption.h"

#include <QAbstractButton>
#include <QColor>

// One fixed duration of the setup screen: its number and unit in the middle and its keyboard
// shortcut in the top-right corner, on a rounded tile filled with the accent colour while selected.
// The tile is as wide as its column; pressed, the whole tile shows at reduced opacity.
class DurationTile : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int tileHeight = 54;

    explicit DurationTile(const DurationOption& option, QWidget* parent = nullptr);

    const DurationOption& option() const { return m_option; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }

    // What is drawn now.
    QColor currentFill() const;
    QColor textColor() const;
    qreal hintOpacity() const;
    qreal currentOpacity() const;
    // The shortcut as the corner names it: Ctrl and the option's key.
    QString hintText() const;
    static QKeySequence shortcutFor(const DurationOption& option);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPainterPath tileShape() const;
    void paintNumber(QPainter& painter) const;

    DurationOption m_option;
    bool m_selected = false;
    bool m_hovering = false;
};
