#pragma once

#include "ui/ColorPair.h"

#include <QFont>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

// One icon of the icon font in a square frame of its size. It draws in the widget's foreground
// colour unless given a colour of its own. Without the font it draws "•", so layouts keep their shape.
class MIcon : public QWidget {
    Q_OBJECT

public:
    explicit MIcon(const QString& name, qreal size = 18, bool fill = false, double weight = 400,
                   QWidget* parent = nullptr);

    QString name() const { return m_name; }
    qreal iconSize() const { return m_size; }
    bool fill() const { return m_fill; }
    double weight() const { return m_weight; }

    void setName(const QString& name);
    void setFill(bool fill);
    void setColor(const std::optional<ColorPair>& color);

    // What is drawn: the glyph in the icon font, or the "•" stand-in in the desktop's font.
    QString drawnText() const;
    QFont drawnFont() const;
    bool usesIconFont() const;
    QColor drawnColor() const;

    QSize sizeHint() const override;

    // The same drawing for widgets that paint an icon among their own content.
    static QString textFor(const QString& name, qreal size, bool fill, double weight = 400);
    static QFont fontFor(qreal size, bool fill, double weight = 400);
    static void paint(QPainter& painter, const QRectF& square, const QString& name, qreal size, bool fill,
                      const QColor& color, double weight = 400);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    qreal m_size;
    bool m_fill;
    double m_weight;
    std::optional<ColorPair> m_color;
};
