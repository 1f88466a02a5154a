/*
 * Holds what the badge shows and gives it back through getters; changes go through set(), which
 * the constructor uses as well.
 */
#pragma once

#include "ui/ColorPair.h"

#include <QWidget>

// The running screen's state: an icon and a text in one colour on a soft capsule.
class StateBadge : public QWidget {
    Q_OBJECT

public:
    StateBadge(const QString& icon, const QString& text, const ColorPair& color, const ColorPair& soft,
               bool fill = true, QWidget* parent = nullptr);

    void set(const QString& icon, const QString& text, const ColorPair& color, const ColorPair& soft, bool fill = true);
    QString icon() const { return m_icon; }
    QString text() const { return m_text; }
    ColorPair color() const { return m_color; }
    ColorPair soft() const { return m_soft; }
    bool fill() const { return m_fill; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    QString m_icon;
    QString m_text;
    ColorPair m_color;
    ColorPair m_soft;
    // Starts unlike the default argument of set(), so a first call with a filled icon counts as a
    // change even when its texts are empty.
    bool m_fill = false;
};
