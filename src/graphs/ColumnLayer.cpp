/*
 * Rasterises lines and filled areas into an image of its own in device pixels, which paint then
 * draws in one step. trace reduces a stroke to the vertical extent it covers in each pixel column;
 * addLine widens these extents to the line width, and addArea fills from them down to a base. For
 * lines, segments steeper than 45 degrees are set aside and drawn row by row by addSteep. All of
 * them end in blend, which composes over what the image already holds, so the order of the calls
 * decides what lies on top.
 */
#include "graphs/ColumnLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks a column that nothing has touched: its top starts at plus and its bottom at minus
// infinity, so the first min and max replace both.
constexpr float none = std::numeric_limits<float>::infinity();

// The share of pixel row y that [top, bottom] covers.
float rowCoverage(int y, float top, float bottom)
{
    // An extent from 2.25 to 3.5 covers 0.75 of row 2 and 0.5 of row 3; for row 4 the difference
    // is negative and is clamped to 0.
    return std::clamp(std::min(bottom, float(y + 1)) - std::max(top, float(y)), 0.0f, 1.0f);
}

// Each byte of x times a / 255.
QRgb byteMul(QRgb x, uint a)
{
    // Two bytes are multiplied at once, each with 16 bits of room, so no product spills into its
    // neighbour. Adding the product's own high byte and 0x80 rounds the division by 255: 200 times
    // 128 is 25600, and (25600 + 100 + 128) >> 8 gives 100.
    uint low = (x & 0xff00ff) * a;
    low = ((low + ((low >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint high = ((x >> 8) & 0xff00ff) * a;
    // These two bytes already stand in their final place after the multiplication, so they are
    // masked without shifting back.
    high = (high + ((high >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return high | low;
}

} // namespace

// The area is widened to whole logical pixels, and the image has at least one pixel each way even
// for an empty area. Its size is computed from m_area and m_scale, so both must be declared before
// m_image in the class.
ColumnLayer::ColumnLayer(const QRectF& area, qreal scale)
    : m_area(area.toAlignedRect()), m_scale(scale > 0 ? scale : 1),
      m_image(std::max(1, int(std::ceil(m_area.width() * m_scale))),
              std::max(1, int(std::ceil(m_area.height() * m_scale))), QImage::Format_ARGB32_Premultiplied)
{
    m_image.fill(Qt::transparent);
    // Lets the painter show the image at its logical size although it holds scaled pixels.
    m_image.setDevicePixelRatio(m_scale);
}

ColumnLayer::Trace ColumnLayer::trace(const QPolygonF& stroke, QList<QLineF>* steep) const
{
    const int width = m_image.width();
    auto local = [this](const QPointF& p) {
        return QPointF((p.x() - m_area.left()) * m_scale, (p.y() - m_area.top()) * m_scale);
    };
    // Only the columns the stroke spans (and one beside it on each side), so that many short
    // strokes cost what their points cost.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const QPointF& p : stroke) {
        low = std::min(low, local(p).x());
        high = std::max(high, local(p).x());
    }
    Trace result;
    // A stroke wholly left or right of the image returns no columns, so the callers' loops have
    // nothing to do.
    if (stroke.isEmpty() || high < 0 || low >= width)
        return result;
    // The offset is the image column of the first entry. A stroke from x 10.2 to 14.7 gets columns
    // 9 to 15; the spare one on each side gives addLine a place for the part of the line width
    // that spills over.
    result.offset = std::max(0, int(std::floor(low)) - 1);
    const int end = std::min(width - 1, int(std::floor(high)) + 1);
    std::vector<Column>& columns = result.columns;
    columns.assign(size_t(end - result.offset + 1), Column{none, -none, 0});
    auto mark = [&](int c, double y0, double y1, double slope) {
        Column& column = columns[size_t(c - result.offset)];
        column.top = std::min(column.top, float(std::min(y0, y1)));
        column.bottom = std::max(column.bottom, float(std::max(y0, y1)));
        column.slope = std::max(column.slope, float(slope));
    };
    for (qsizetype i = 0; i < stroke.size(); ++i) {
        QPointF a = local(stroke[i]);
        QPointF b = i + 1 < stroke.size() ? local(stroke[i + 1]) : a;
        // The last point starts no segment and is skipped, except in a stroke of one point, which
        // is paired with itself and marks a single column.
        if (i + 1 < stroke.size() || stroke.size() == 1) {
            if (a.x() > b.x())
                std::swap(a, b);
            if (b.x() < 0 || a.x() >= width)
                continue;
            const double dx = b.x() - a.x();
            const double dy = std::fabs(b.y() - a.y());
            // Without a list for steep segments, as for areas, these go into the columns too, so
            // that the fill has no gaps.
            if (steep && dy > dx) {
                steep->append(QLineF(a, b)); // drawn row by row
                continue;
            }
            const double slope = dx > 0 ? dy / dx : 0;
            const int first = std::max(0, int(std::floor(a.x())));
            const int last = std::min(width - 1, int(std::floor(b.x())));
            for (int c = first; c <= last; ++c) {
                // Reached by a single point, or by a vertical segment when steep ones are not
                // collected; the interpolation below would divide by zero.
                if (dx <= 0) {
                    mark(c, a.y(), b.y(), slope);
                    continue;
                }
                // Cuts the segment to this column and marks only the heights it passes there. From
                // (2.5, 10) to (6.5, 14), column 2 gets 10 to 10.5 and column 3 gets 10.5 to 11.5.
                const double x0 = std::max(a.x(), double(c));
                const double x1 = std::min(b.x(), double(c + 1));
                mark(c, a.y() + (x0 - a.x()) / dx * (b.y() - a.y()), a.y() + (x1 - a.x()) / dx * (b.y() - a.y()),
                     slope);
            }
        }
    }
    return result;
}

void ColumnLayer::blend(int x, int y, QRgb color, float coverage)
{
    // Only y is checked, so callers must keep x inside the image. Blending a pixel twice makes a
    // translucent colour denser there.
    if (coverage <= 0 || y < 0 || y >= m_image.height())
        return;
    // Source over, premultiplied, in whole numbers.
    const uint share = uint(std::lround(std::min(coverage, 1.0f) * 255));
    // The colour is premultiplied, so scaling all four bytes alike applies the coverage to its
    // alpha as well.
    const QRgb source = byteMul(color, share);
    auto* pixel = reinterpret_cast<QRgb*>(m_image.scanLine(y)) + x;
    *pixel = source + byteMul(*pixel, 255 - qAlpha(source));
}

void ColumnLayer::addLine(const QList<QPolygonF>& strokes, const QColor& color, qreal width)
{
    const QRgb premultiplied = qPremultiply(color.rgba());
    // Half the line width in device pixels. A width of 1.5 at scale 1 gives 0.75, and the
    // neighbouring columns then get a share of 0.25; at 0.5 or less they get none.
    const float half = float(width * m_scale / 2);
    // A steep stretch is as wide as the line: its neighbours get the share that reaches them.
    const float side = std::clamp(half - 0.5f, 0.0f, 1.0f);
    const int height = m_image.height();
    for (const QPolygonF& stroke : strokes) {
        QList<QLineF> steep;
        Trace traced = trace(stroke, &steep);
        std::vector<Column>& columns = traced.columns;
        // All columns are widened before any is drawn, since the drawing below also reads the
        // extents of both neighbours.
        for (Column& column : columns) {
            if (!column.used())
                continue;
            // The vertical cross-section of a sloping line is wider than the line.
            const float grow = half * std::sqrt(1 + std::min(column.slope, 1.0f) * std::min(column.slope, 1.0f));
            column.top -= grow;
            column.bottom += grow;
        }
        for (const QLineF& segment : steep)
            addSteep(segment, premultiplied, half);
        const int count = int(columns.size());
        for (int c = 0; c < count; ++c) {
            const Column& self = columns[size_t(c)];
            const Column* left = c > 0 && columns[size_t(c - 1)].used() ? &columns[size_t(c - 1)] : nullptr;
            const Column* right = c + 1 < count && columns[size_t(c + 1)].used() ? &columns[size_t(c + 1)] : nullptr;
            // A column the stroke does not touch is still drawn when a neighbour's width reaches
            // into it.
            if (!self.used() && !(side > 0 && (left || right)))
                continue;
            float top = self.used() ? self.top : none;
            float bottom = self.used() ? self.bottom : -none;
            for (const Column* next : {left, right}) {
                if (next && side > 0) {
                    top = std::min(top, next->top);
                    bottom = std::max(bottom, next->bottom);
                }
            }
            const int from = std::max(0, int(std::floor(top)));
            const int to = std::min(height - 1, int(std::ceil(bottom)));
            for (int y = from; y <= to; ++y) {
                // The largest of the column's own coverage and its neighbours' shares is taken,
                // not their sum, so this pass blends each pixel at most once per stroke.
                float coverage = self.used() ? rowCoverage(y, self.top, self.bottom) : 0;
                for (const Column* next : {left, right}) {
                    if (next)
                        coverage = std::max(coverage, side * rowCoverage(y, next->top, next->bottom));
                }
                blend(traced.offset + c, y, premultiplied, coverage);
            }
        }
    }
}

void ColumnLayer::addSteep(const QLineF& segment, QRgb color, float half)
{
    // Row by row, the mirror of the columns: a steep stretch gets smooth sides.
    QPointF a = segment.p1();
    QPointF b = segment.p2();
    if (a.y() > b.y())
        std::swap(a, b);
    const double dy = b.y() - a.y();
    // The divisor is above zero because trace sets aside only segments whose height exceeds their
    // width, which is itself never negative.
    const double inverse = (b.x() - a.x()) / dy; // dx per row
    const float grow = half * std::sqrt(1 + float(inverse * inverse));
    const int width = m_image.width();
    const int from = std::max(0, int(std::floor(a.y())));
    const int to = std::min(m_image.height() - 1, int(std::floor(b.y())));
    for (int y = from; y <= to; ++y) {
        const double y0 = std::max(a.y(), double(y));
        const double y1 = std::min(b.y(), double(y + 1));
        // The part of this row the segment spans vertically, which fades its two ends. A segment
        // ending exactly on a row boundary has a share of 0 in the next row, which is skipped.
        const float share = float(y1 - y0);
        if (share <= 0)
            continue;
        const double xa = a.x() + (y0 - a.y()) * inverse;
        const double xb = a.x() + (y1 - a.y()) * inverse;
        const float left = float(std::min(xa, xb)) - grow;
        const float right = float(std::max(xa, xb)) + grow;
        const int first = std::max(0, int(std::floor(left)));
        const int last = std::min(width - 1, int(std::floor(right)));
        // rowCoverage works on columns here: it measures how much of pixel x lies between the left
        // and right edge.
        for (int x = first; x <= last; ++x)
            blend(x, y, color, share * rowCoverage(x, left, right));
    }
}

void ColumnLayer::addArea(const QList<QPolygonF>& strokes, qreal base, const QColor& color)
{
    const QRgb premultiplied = qPremultiply(color.rgba());
    // The base in the image's own pixel rows, where trace's extents are measured too.
    const float floorY = float((base - m_area.top()) * m_scale);
    const int height = m_image.height();
    for (const QPolygonF& stroke : strokes) {
        const Trace traced = trace(stroke, nullptr);
        const std::vector<Column>& columns = traced.columns;
        for (int c = 0; c < int(columns.size()); ++c) {
            const Column& column = columns[size_t(c)];
            if (!column.used())
                continue;
            // From the lowest point of the line in this column: the line covers the rest.
            const float top = std::min(column.bottom, floorY);
            // Where the line lies below the base, top equals floorY, each row's coverage is 0 and
            // nothing is filled.
            const int from = std::max(0, int(std::floor(top)));
            // The last row the fill touches: a base at 100 ends with row 99, one at 100.4 with a
            // partly covered row 100.
            const int to = std::min(height - 1, int(std::ceil(floorY)) - 1);
            for (int y = from; y <= to; ++y)
                blend(traced.offset + c, y, premultiplied, rowCoverage(y, top, floorY));
        }
    }
}

void ColumnLayer::paint(QPainter& painter) const
{
    // The top-left corner is in logical coordinates, those of the area given to the constructor.
    painter.drawImage(m_area.topLeft(), m_image);
}
