#include "ui/LiveText.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>

#include <utility>

namespace {

// Assistive technology asks for the text when it reads it: announcing a name change every second
// would cost each tick and flood a screen reader.
class LiveTextAccessible : public QAccessibleWidget {
public:
    explicit LiveTextAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const LiveText*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("LiveText") && object && object->isWidgetType())
        return new LiveTextAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

void installAccessibleOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
}

} // namespace

QChar LiveText::widestDigit(const QFontMetrics& metrics)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    return widest;
}

LiveText::LiveText(const QString& text, const QFont& font, const ColorPair& color, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    // No wider than its text: a new value repaints the text, not the rest of the row.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    installAccessibleOnce();
    setFont(font);
    remeasure();
}

void LiveText::setText(const QString& text)
{
    if (text == m_text)
        return;
    const QString old = std::exchange(m_text, text);
    // Most seconds change a digit or two of a line already made: those glyphs are swapped in place.
    if (m_glyphs && m_lines && hasShape(text, m_shape, m_widest) &&
        m_lines->swapDigits(*m_glyphs, old, text, &m_swaps)) {
        if (isVisible())
            updateSwapped();
        return;
    }
    std::optional<QList<QGlyphRun>> before = std::exchange(m_glyphs, std::nullopt);
    if (!hasShape(text, m_shape, m_widest)) {
        m_shape = shape(text, m_widest);
        const QSize hint = measure();
        if (hint != m_hint) {
            m_hint = hint;
            updateGeometry();
        }
        before.reset();
    }
    if (!isVisible() || !before)
        return update();
    update(changedArea(*before));
}

QPointF LiveText::glyphOrigin() const
{
    const qreal baseline = (height() - m_lineHeight) / 2.0 + m_lineAscent;
    return {0, baseline - m_glyphAscent};
}

// A clock's digits stay in place, so only the ink of the glyphs that changed, before and after,
// needs painting: most seconds that is one digit of eight.
QRect LiveText::changedArea(const QList<QGlyphRun>& before)
{
    const QList<QGlyphRun>& after = glyphs();
    if (before.size() != after.size())
        return rect();
    const QPointF origin = glyphOrigin();
    QRectF area;
    for (qsizetype r = 0; r < after.size(); ++r) {
        // Copied once: indexing a run's own lists would copy them at every glyph.
        const QList<quint32> old = before[r].glyphIndexes();
        const QList<quint32> now = after[r].glyphIndexes();
        const QList<QPointF> positions = after[r].positions();
        const QRawFont font = after[r].rawFont();
        if (old.size() != now.size() || before[r].rawFont() != font || before[r].positions() != positions)
            return rect();
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (old.at(i) == now.at(i))
                continue;
            const QPointF at = origin + positions.at(i);
            area |= ink(font, old.at(i)).translated(at) | ink(font, now.at(i)).translated(at);
        }
    }
    return inkArea(area);
}

// Each swapped digit apart: the digits between two that changed are not repainted.
void LiveText::updateSwapped()
{
    const QPointF origin = glyphOrigin();
    for (const LineGlyphs::Swap& swap : std::as_const(m_swaps)) {
        const QGlyphRun& run = m_glyphs->at(swap.run);
        const QRawFont font = run.rawFont();
        const QPointF at = origin + run.positions().at(swap.index);
        update(glyphArea(font, swap.before, at) | glyphArea(font, swap.after, at));
    }
}

// Antialiased edges reach into the next pixel.
QRect LiveText::inkArea(const QRectF& ink) const
{
    return ink.toAlignedRect().adjusted(-1, -1, 1, 1) & rect();
}

// A glyph's ink is looked up once: a clock has eleven of them.
QRectF LiveText::ink(const QRawFont& font, quint32 glyph)
{
    const std::pair key(font, glyph);
    auto it = m_ink.constFind(key);
    if (it != m_ink.constEnd())
        return *it;
    // A text that keeps changing its words starts the store anew.
    if (m_ink.size() >= keptInk)
        m_ink.clear();
    return *m_ink.insert(key, font.boundingRect(glyph));
}

void LiveText::setColor(const ColorPair& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QString LiveText::shape(const QString& text, QChar widest)
{
    QString shaped = text;
    for (QChar& c : shaped)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = widest;
    return shaped;
}

bool LiveText::hasShape(const QString& text, const QString& shaped, QChar widest)
{
    if (text.size() != shaped.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if ((digit ? widest : c) != shaped[i])
            return false;
    }
    return true;
}

QSize LiveText::measure() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(m_shape) + 1, metrics.height()};
}

void LiveText::remeasure()
{
    m_glyphs.reset();
    m_lines.reset();
    m_ink.clear();
    const QFontMetrics metrics = fontMetrics();
    m_lineHeight = metrics.height();
    m_lineAscent = metrics.ascent();
    m_widest = widestDigit(metrics);
    m_shape = shape(m_text, m_widest);
    m_hint = measure();
    updateGeometry();
}

void LiveText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        remeasure();
    QWidget::changeEvent(event);
}

void LiveText::setGround(const ColorPair& ground)
{
    m_ground = ground;
    setAttribute(Qt::WA_OpaquePaintEvent);
    update();
}

// A new value's paint event covers only the digits that changed (setText()): the ground is laid
// there and only the glyphs that reach into it are drawn, a few microseconds a second, so nothing of
// the drawing is kept as an image.
void LiveText::paintEvent(QPaintEvent* event)
{
    const QList<QGlyphRun>& runs = glyphs();
    const QPointF origin = glyphOrigin();
    const QRect area = event->rect();
    QPainter painter(this);
    if (m_ground)
        painter.fillRect(rect(), m_ground->now());
    painter.setPen(m_color.now());
    for (const QGlyphRun& run : runs) {
        if (area == rect())
            painter.drawGlyphRun(origin, run);
        else if (const std::optional<QGlyphRun> part = glyphsIn(run, origin, area))
            painter.drawGlyphRun(origin, *part);
    }
}

// A new value repaints one or two digits: the glyphs whose ink lies outside would only be clipped.
std::optional<QGlyphRun> LiveText::glyphsIn(const QGlyphRun& run, const QPointF& origin, const QRect& area)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const QRawFont font = run.rawFont();
    QList<quint32> keptGlyphs;
    QList<QPointF> keptPositions;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        if (!glyphArea(font, glyphs.at(i), origin + positions.at(i)).intersects(area))
            continue;
        keptGlyphs.append(glyphs.at(i));
        keptPositions.append(positions.at(i));
    }
    if (keptGlyphs.isEmpty())
        return std::nullopt;
    if (keptGlyphs.size() == glyphs.size())
        return run;
    QGlyphRun part = run;
    part.setGlyphIndexes(keptGlyphs);
    part.setPositions(keptPositions);
    return part;
}

const QList<QGlyphRun>& LiveText::glyphs()
{
    if (m_glyphs)
        return *m_glyphs;
    if (!m_lines)
        m_lines.emplace(font());
    m_glyphs = m_lines->glyphs(m_text, &m_glyphAscent);
    return *m_glyphs;
}
