/*
 * Draws a window's title bar and turns mouse events on it into window actions. The set of buttons
 * is not stored but derived from the window's flags each time, and buttonRect() places them for
 * painting and hit testing alike. A left press goes either to a button, kept in m_pressed until
 * the release, or to m_drag, which may move the window. Releasing on the same button carries out
 * its action, while a double click beside the buttons toggles maximizing.
 */
#include "ui/TitleBar.h"

#include "ui/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <array>

namespace {

constexpr int sideMargin = 8;
constexpr int buttonSpacing = 4;
constexpr int titlePixels = 14;
constexpr qreal glyphHalf = 5;

// From the right edge inwards.
constexpr std::array<TitleBar::Button, 3> order{TitleBar::close, TitleBar::maximize, TitleBar::minimize};

} // namespace

TitleBar::Buttons TitleBar::offered(const QWidget& window)
{
    const Qt::WindowFlags flags = window.windowFlags();
    Buttons buttons;
    if (flags & Qt::WindowCloseButtonHint)
        buttons |= close;
    if (flags & Qt::WindowMinimizeButtonHint)
        buttons |= minimize;
    if (flags & Qt::WindowMaximizeButtonHint && resizable(window))
        buttons |= maximize;
    return buttons;
}

bool TitleBar::resizable(const QWidget& window)
{
    // Equal minimum and maximum sizes mean a fixed size; a window free in just one direction still
    // counts as resizable.
    return !(window.windowFlags() & Qt::MSWindowsFixedSizeDialogHint) && window.minimumSize() != window.maximumSize();
}

TitleBar::TitleBar(QWidget& window) : QWidget(&window)
{
    setObjectName(QStringLiteral("drawnTitleBar"));
    // Without tracking, moves arrive only while a mouse button is held, and no button would light
    // up under a hovering pointer.
    setMouseTracking(true);
    // Promises Qt that paintEvent() covers every pixel, so its first fill must keep spanning the
    // whole bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TitleBar::buttonRect(Button button) const
{
    const Buttons shown = buttons();
    // In a bar 400 wide with all three buttons, close starts at 400 - 8 - 24 = 368, maximize at
    // 340 and minimize at 312. A button not offered takes no room, so without maximize, minimize
    // moves to 340.
    int right = width() - sideMargin;
    for (const Button each : order) {
        if (!(shown & each))
            continue;
        if (each == button)
            return QRect(right - buttonSide, (barHeight - buttonSide) / 2, buttonSide, buttonSide);
        right -= buttonSide + buttonSpacing;
    }
    return {};
}

std::optional<TitleBar::Button> TitleBar::buttonAt(QPoint at) const
{
    for (const Button each : order) {
        // A button that is not offered has an empty rectangle, which contains no point, so it
        // cannot be hit.
        if (buttonRect(each).contains(at))
            return each;
    }
    return std::nullopt;
}

QString TitleBar::title() const
{
    const QWindow* native = window()->windowHandle();
    // The native window does not exist until the widget's window has been created; until then the
    // widget's own title serves.
    return native ? native->title() : window()->windowTitle();
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().now());
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::line().now());

    // Centred on the window where it fits between the buttons, else beside them.
    int buttonsLeft = width() - sideMargin;
    for (const Button each : order) {
        if (const QRect place = buttonRect(each); !place.isEmpty())
            buttonsLeft = std::min(buttonsLeft, place.left());
    }
    QFont font = QApplication::font();
    font.setPixelSize(titlePixels);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int room = std::max(0, buttonsLeft - buttonSpacing - sideMargin);
    const QString text = metrics.elidedText(title(), Qt::ElideRight, room);
    const int wanted = metrics.horizontalAdvance(text);
    int left = (width() - wanted) / 2;
    // With a width of 400 and the buttons starting at 312, a title of 100 is centred at 150. One
    // of 260 would run from 70 to 330, past 308, so it starts at 8 instead.
    if (left + wanted > buttonsLeft - buttonSpacing || left < sideMargin)
        left = sideMargin;
    painter.setPen((window()->isActiveWindow() ? Theme::ink() : Theme::sub()).now());
    painter.drawText(QRect(left, 0, wanted, barHeight - 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text);

    painter.setRenderHint(QPainter::Antialiasing);
    for (const Button each : order) {
        if (buttons() & each)
            paintButton(painter, each);
    }
}

void TitleBar::paintButton(QPainter& painter, Button button) const
{
    const QRectF place = buttonRect(button);
    // A pressed button stays marked until the release, even when the pointer has left it.
    if (m_hovered == button || m_pressed == button) {
        QPainterPath shape;
        shape.addRoundedRect(place, Theme::radius, Theme::radius);
        painter.fillPath(shape, (m_pressed == button ? Theme::line() : Theme::hover()).now());
    }
    QPen pen((window()->isActiveWindow() ? Theme::ink() : Theme::sub()).now(), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = place.center();
    const QRectF glyph(c.x() - glyphHalf, c.y() - glyphHalf, 2 * glyphHalf, 2 * glyphHalf);
    switch (button) {
    case close:
        painter.drawLine(glyph.topLeft(), glyph.bottomRight());
        painter.drawLine(glyph.bottomLeft(), glyph.topRight());
        return;
    case minimize:
        painter.drawLine(QPointF(glyph.left(), c.y() + 1), QPointF(glyph.right(), c.y() + 1));
        return;
    case maximize:
        if (window()->isMaximized()) {
            // Two windows over each other: it puts the window back.
            painter.drawRect(glyph.adjusted(2.5, 0, 0, -2.5));
            // Hides the part of the back window that lies behind the front one, so it must come
            // between the two outlines.
            painter.fillRect(glyph.adjusted(0, 2.5, -2.5, 0), Theme::surface().now());
            painter.drawRect(glyph.adjusted(0, 2.5, -2.5, 0));
            return;
        }
        painter.drawRect(glyph);
        return;
    }
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = buttonAt(event->position().toPoint());
    // Only a press beside the buttons is handed to m_drag, so that pressing a button does not
    // begin a move.
    if (!m_pressed)
        m_drag.press(event);
    update();
}

// A press on the bar moves the window once the pointer has gone a little way, so that a click and a
// double click stay the application's.
void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<Button> hovered = buttonAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    m_drag.move(*this, event);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_drag.release(event);
    // Taken and cleared in one step, so the bar no longer holds a press when the action runs, and
    // a release elsewhere just cancels it.
    const std::optional<Button> pressed = std::exchange(m_pressed, std::nullopt);
    update();
    if (pressed && buttonAt(event->position().toPoint()) == pressed)
        press(*pressed);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Two quick clicks on a button are two clicks.
    if (buttonAt(event->position().toPoint())) {
        // Qt sends a double click in place of the second press. Handling it as a press lets the
        // release that follows act on the button again.
        mousePressEvent(event);
        return;
    }
    if (buttons() & maximize)
        toggleMaximized();
}

void TitleBar::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // No move event tells the bar that the pointer has gone outside, so the hover mark is dropped
    // here.
    m_hovered.reset();
    update();
}

void TitleBar::press(Button button)
{
    switch (button) {
    case close:
        window()->close();
        return;
    case minimize:
        window()->showMinimized();
        return;
    case maximize:
        toggleMaximized();
        return;
    }
}

void TitleBar::toggleMaximized()
{
    QWidget* shown = window();
    // The exclusive or flips the maximized bit alone and keeps the window's other states.
    shown->setWindowState(shown->windowState() ^ Qt::WindowMaximized);
}
