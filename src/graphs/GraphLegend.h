/*
 * Declares a widget that shows the entries it is given in one row and derives its size from them.
 */
#pragma once

#include "ui/ColorPair.h"

#include <QList>
#include <QWidget>

// The legend row of the run graph: swatches with their texts, 16 points apart.
class GraphLegend : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        // Resolved with now() at each paint, not when the entries are set.
        ColorPair color;
        QSizeF swatch;
        qreal radius = 1;
        QString text;
    };

    static constexpr int spacing = 16;
    static constexpr int swatchGap = 4;

    explicit GraphLegend(QWidget* parent = nullptr);

    void setEntries(QList<Entry> entries);
    const QList<Entry>& entries() const { return m_entries; }

    QSize sizeHint() const override;
    // The same as the hint, so a layout does not squeeze the row below its full width.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Entry> m_entries;
};
