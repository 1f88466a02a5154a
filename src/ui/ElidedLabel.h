#pragma once

#include "ui/ColorPair.h"

#include <QWidget>

// One line of plain text that ends in an ellipsis when it does not fit.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, const QFont& font, const ColorPair& color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const ColorPair& color);
    ColorPair color() const { return m_color; }
    // Where the ellipsis goes; at the end unless told.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_mode; }
    // The text as drawn at the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ColorPair m_color;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};
