#pragma once

#include "services/Sample.h"

#include <QList>
#include <QRectF>

class QPainter;

// The chip temperature line of a run, drawn straight from sample to sample over the run's time.
namespace ChipLine {

struct Domain {
    double low = 30;
    double high = 80;
    bool operator==(const Domain&) const = default;
};

// The value range of the small chart: 30 to at least 70, with 5 degrees of headroom above the
// highest reading, in steps of 10, never above 120.
Domain sparkDomain(const QList<Sample>& samples);
// More than one sample and at least one chip temperature: something to draw.
bool drawable(const QList<Sample>& samples);
// The points of the line in `plot`, one list per unbroken stretch (a sample without a chip
// temperature breaks it); the last sample sits `endPadding` left of the right edge.
QList<QList<QPointF>> polylines(const QList<Sample>& samples, const QRectF& plot, const Domain& domain,
                                qreal endPadding);
void paint(QPainter& painter, const QRectF& plot, const QList<Sample>& samples, const Domain& domain, qreal endPadding);

} // namespace ChipLine
