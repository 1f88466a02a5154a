#pragma once

#include "ui/ColorPair.h"

#include <QWidget>

// The one line of values at the pointer: a text that shrinks to 80 percent of its size before it
// is cut at its end.
class GraphReadout : public QWidget {
    Q_OBJECT

public:
    static constexpr int lineHeight = 20;

    explicit GraphReadout(QWidget* parent = nullptr);

    void setText(const QString& text, const ColorPair& color);
    QString text() const { return m_text; }
    ColorPair color() const { return m_color; }
    // The font the text is drawn in at the present width.
    QFont shownFont() const;

    QSize sizeHint() const override { return {560, lineHeight}; }
    QSize minimumSizeHint() const override { return {0, lineHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ColorPair m_color;
};
