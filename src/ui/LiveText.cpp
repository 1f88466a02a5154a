#include "ui/LiveText.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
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
    m_text = text;
    std::optional<QList<QGlyphRun>> before = std::exchange(m_glyphs, std::nullopt);
    if (QString shaped = shape(text, m_widest); shaped != m_shape) {
        m_shape = std::move(shaped);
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
    const QFontMetrics metrics = fontMetrics();
    const qreal baseline = (height() - metrics.height()) / 2.0 + metrics.ascent();
    return {0, baseline - m_glyphAscent};
}

// A clock's digits stay in place, so only the ink of the glyphs that changed, before and after,
// needs painting: most seconds that is one digit of eight.
QRect LiveText::changedArea(const QList<QGlyphRun>& before)
{
    const QList<QGlyphRun>& after = glyphs();
    if (before.size() != 1 || after.size() != 1)
        return rect();
    const QGlyphRun& old = before.first();
    const QGlyphRun& now = after.first();
    if (old.rawFont() != now.rawFont() || old.positions() != now.positions())
        return rect();
    const QRawFont font = now.rawFont();
    // A glyph's ink is looked up once: a clock has eleven of them.
    if (font != m_inkFont) {
        m_ink.clear();
        m_inkFont = font;
    }
    const auto ink = [this, &font](quint32 glyph) {
        auto it = m_ink.constFind(glyph);
        if (it == m_ink.constEnd())
            it = m_ink.insert(glyph, font.boundingRect(glyph));
        return *it;
    };
    const QPointF origin = glyphOrigin();
    QRectF area;
    for (qsizetype i = 0; i < now.glyphIndexes().size(); ++i) {
        const quint32 a = old.glyphIndexes()[i];
        const quint32 b = now.glyphIndexes()[i];
        if (a == b)
            continue;
        const QPointF at = origin + now.positions()[i];
        area |= ink(a).translated(at) | ink(b).translated(at);
    }
    // Antialiased edges reach into the next pixel.
    return area.toAlignedRect().adjusted(-2, -2, 2, 2) & rect();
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
    m_widest = widestDigit(fontMetrics());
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

void LiveText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_ground)
        painter.fillRect(rect(), m_ground->now());
    painter.setPen(m_color.now());
    const QList<QGlyphRun>& runs = glyphs();
    const QPointF origin = glyphOrigin();
    for (const QGlyphRun& run : runs)
        painter.drawGlyphRun(origin, run);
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
