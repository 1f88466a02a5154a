#include "views/ProgressBar.h"

#include "ui/DirectPaint.h"
#include "ui/PixelCopy.h"
#include "ui/Theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QImage::Format formatOf(QPainter& painter)
{
    return PixelCopy::format(painter);
}

QImage::Format formatOf(const DirectPaint& target)
{
    return target.format();
}

} // namespace

ProgressBar::ProgressBar(double value, const ColorPair& color, QWidget* parent)
    : QWidget(parent), m_value(value), m_color(color)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::set(double value, const ColorPair& color)
{
    // The bar moves in quarter pixels; a value that stays within the same quarter does not repaint.
    const auto quarters = [this](double v) { return std::lround(width() * fraction(v) * 4); };
    const bool sameColor = color == m_color;
    const bool sameLook = sameColor && quarters(value) == quarters(m_value);
    const qreal before = fillWidth();
    m_value = value;
    if (sameLook)
        return;
    m_color = color;
    if (!sameColor)
        return update();
    update(changedColumns(before, fillWidth()));
}

// A fill at least as long as the bar is high keeps its left end; only its right end moves, and
// repainting the columns it crossed, with the rounding before them, gives what a whole repaint
// gives. A shorter fill narrows its rounding at both ends.
QRect ProgressBar::changedColumns(qreal before, qreal after) const
{
    const qreal low = std::min(before, after);
    const qreal high = std::max(before, after);
    const qreal r = height() / 2.0;
    // Antialiased edges reach into the next pixel.
    const int left = low < height() ? 0 : int(std::floor(low - r)) - 1;
    const int right = int(std::ceil(high)) + 1;
    return QRect(left, 0, right - left, height()) & rect();
}

double ProgressBar::fraction(double value)
{
    if (std::isnan(value))
        return 1;
    return std::clamp(value, 0.0, 1.0);
}

qreal ProgressBar::fillWidth() const
{
    return width() * fraction(m_value);
}

QSize ProgressBar::sizeHint() const
{
    return {100, barHeight};
}

void ProgressBar::setGround(const ColorPair& ground)
{
    m_ground = ground;
    setAttribute(Qt::WA_OpaquePaintEvent);
    update();
}

// A rounded bar from `left` to `right`, of which only the part within `area` is painted: an end
// far enough outside the area is left off, so that a step of the fill rasterises a few columns
// rather than the whole bar. The ends that are kept are the very curves of the whole bar.
void ProgressBar::paintBar(QPainter& painter, qreal left, qreal right, const QRect& area, const QColor& color) const
{
    const qreal ry = height() / 2.0;
    const qreal rx = std::min(ry, (right - left) / 2);
    // Past twice the rounding, a cut end's own rounding stays outside the area and is not narrowed.
    const qreal reach = 2 * rx + 2;
    const qreal from = std::max(left, area.left() - reach);
    const qreal to = std::min(right, area.right() + 1 + reach);
    if (to <= from)
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(from, 0, to - from, height()), rx, ry);
    painter.fillPath(path, color);
}

void ProgressBar::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    // The end is drawn at the rasteriser's own steps of 1/64 pixel, so that each of them is painted
    // once and kept.
    const qreal fill = std::round(fillWidth() * steps) / steps;
    if (m_ground && paintDirect(event->region(), fill))
        return;
    QPainter painter(this);
    if (m_ground && PixelCopy::possible(painter)) {
        if (paintCopied(painter, area, fill))
            return;
        // Near the bar's ends the end is drawn on the copied track.
        const int end = copiedEnd(fill);
        const QRect rest = area & QRect(end, 0, width() - end, height());
        painter.setClipRect(rest, Qt::IntersectClip);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBar(painter, 0, fill, rest, m_color.now());
        return;
    }
    if (m_ground)
        painter.fillRect(area, m_ground->now());
    paintDrawn(painter, area, fill);
}

// Most steps need no painter at all: the kept images go straight into the window's image, one
// rectangle of the region at a time.
bool ProgressBar::paintDirect(const QRegion& region, qreal fill)
{
    if (m_ground->now().alpha() != 255)
        return false;
    QPoint offset;
    QPaintDevice* device = redirected(&offset);
    std::optional<DirectPaint> target = DirectPaint::of(device, offset, sharedPainter());
    if (!target)
        return false;
    keepLook(target->format(), Theme::hover().now(), m_color.now());
    if (fill > 0 && !endImage(fill, m_color.now()).has_value())
        return false;
    for (const QRect& part : region)
        paintCopied(*target, part, fill);
    return true;
}

// Where the kept full image gives way to the track and the end's columns.
int ProgressBar::copiedEnd(qreal fill) const
{
    // A fill shorter than the bar is high narrows its left end too.
    return fill < height() ? 0 : std::max(0, int(std::floor(fill - height() / 2.0)) - 1);
}

void ProgressBar::paintDrawn(QPainter& painter, const QRect& area, qreal fill) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    paintBar(painter, 0, width(), area, Theme::hover().now());
    if (fill > 0)
        paintBar(painter, 0, fill, area, m_color.now());
}

// The track and the fill up to where its right end starts to round are the kept images' pixels;
// so are the columns of that end, but near the bar's ends: there nothing is painted but the track,
// and the end is left to draw.
template <typename Canvas> bool ProgressBar::paintCopied(Canvas& painter, const QRect& area, qreal fill)
{
    const QColor fillColor = m_color.now();
    keepLook(formatOf(painter), Theme::hover().now(), fillColor);
    const int end = copiedEnd(fill);
    const QRect filled = area & QRect(0, 0, end, height());
    const QRect rest = area & QRect(end, 0, width() - end, height());
    if (!filled.isEmpty())
        painter.drawImage(filled.topLeft(), m_look.full, filled);
    if (rest.isEmpty())
        return true;
    painter.drawImage(rest.topLeft(), m_look.track, rest);
    if (fill <= 0)
        return true;
    const std::optional<QRect> band = endImage(fill, fillColor);
    if (!band)
        return false;
    const QRect columns = rest & QRect(end, 0, band->width(), height());
    if (!columns.isEmpty())
        painter.drawImage(columns.topLeft(), m_ends.bands, columns.translated(-end, band->top()));
    return true;
}

// The columns of the fill's right end, from where it starts to round to the first column of bare
// track, as painted for each 1/64 of a pixel: where in m_ends.bands they are. None near the bar's
// ends, whose rounding they would have to carry too.
std::optional<QRect> ProgressBar::endImage(qreal fill, const QColor& color)
{
    const int column = int(std::floor(fill));
    const int radius = height() / 2;
    const int first = column - radius - 1;
    if (first <= radius + 1 || column + endColumns - radius - 1 >= width() - radius - 1 || height() % 2)
        return std::nullopt;
    keepEnds(color);
    const int step = int(std::lround((fill - column) * steps));
    return QRect(0, step * height(), endColumns, height());
}

// Each band is the track's middle, whose columns are all the same, with the fill's end over it at
// its step past the band's first column of rounding.
void ProgressBar::keepEnds(const QColor& fill)
{
    const int radius = height() / 2;
    const Ends::Key key{m_look.track.format(), height(), m_look.ground, m_look.trackColor, fill.rgba()};
    if (key == m_ends.key && !m_ends.bands.isNull())
        return;
    Ends ends{key, QImage(endColumns, height() * (steps + 1), key.format)};
    const QImage middle = m_look.track.copy(radius + 1, 0, endColumns, height());
    for (int row = 0; row < ends.bands.height(); ++row)
        std::memcpy(ends.bands.scanLine(row), middle.constScanLine(row % height()), middle.bytesPerLine());
    QPainter painter(&ends.bands);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect band(0, 0, endColumns, height());
    // Far enough left that the bar's left end stays out of the band.
    const qreal left = -2.0 * height() - endColumns;
    for (int step = 0; step <= steps; ++step) {
        painter.setTransform(QTransform::fromTranslate(0, step * height()));
        painter.setClipRect(band);
        paintBar(painter, left, radius + 1 + qreal(step) / steps, band, fill);
    }
    painter.end();
    m_ends = std::move(ends);
}

void ProgressBar::keepLook(QImage::Format format, const QColor& track, const QColor& fill)
{
    const QRgb ground = m_ground->now().rgba();
    if (m_look.track.size() == size() && m_look.track.format() == format && m_look.ground == ground &&
        m_look.trackColor == track.rgba() && m_look.fillColor == fill.rgba())
        return;
    m_look = {QImage(size(), format), QImage(), ground, track.rgba(), fill.rgba()};
    QPainter painter(&m_look.track);
    painter.fillRect(rect(), QColor::fromRgba(ground));
    painter.setRenderHint(QPainter::Antialiasing);
    paintBar(painter, 0, width(), rect(), track);
    painter.end();
    m_look.full = m_look.track.copy();
    painter.begin(&m_look.full);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBar(painter, 0, width(), rect(), fill);
}
