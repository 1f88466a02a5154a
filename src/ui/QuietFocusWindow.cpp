#include "ui/QuietFocusWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace {

const char* const quietProperty = "tavrelQuietFocus";
const char* const keptProperty = "tavrelQuietFocusKept";
const char* const openingProperty = "tavrelOpeningFocus";

bool isTabKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// Qt also gives the Tab reason when a focused control is hidden or disabled and the focus moves
// on (a field that goes after Return saved it): only a Tab key being handled counts.
bool isTabReason(Qt::FocusReason reason, bool tabPressed)
{
    if (!tabPressed || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
        return false;
    // Shift may be held; Ctrl, Alt and Meta make it some other shortcut.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    return !(held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The focus a window gets back when it is activated again or a popup closes: allowed when the
// rule allowed it the first time.
bool isRestoring(const QWidget* widget, Qt::FocusReason reason)
{
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        return false;
    const auto kept = widget->window()->property(keptProperty).value<QPointer<QWidget>>();
    return kept == widget;
}

// One filter for every quiet window: it sees each widget's FocusIn before the widget does.
class FocusRule : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isTabKey(event))
            noteTabKey();
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* window = widget->window();
        if (!QuietFocus::isInstalled(window))
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (widget == window || QuietFocus::isTextInput(widget) || isTabReason(reason, m_tabPressed) ||
            isRestoring(widget, reason)) {
            window->setProperty(keptProperty, QVariant::fromValue(QPointer<QWidget>(widget)));
            return false;
        }
        // No control takes the focus instead: the window keeps none.
        window->setProperty(keptProperty, QVariant());
        widget->clearFocus();
        return true;
    }

private:
    // The focus moves while the key press is handled; the mark lasts until the loop turns.
    void noteTabKey()
    {
        if (m_tabPressed)
            return;
        m_tabPressed = true;
        QTimer::singleShot(0, this, [this] { m_tabPressed = false; });
    }

    bool m_tabPressed = false;
};

void installRule()
{
    static FocusRule* rule = [] {
        auto* r = new FocusRule;
        qApp->installEventFilter(r);
        return r;
    }();
    Q_UNUSED(rule);
}

} // namespace

QuietFocusWindow::QuietFocusWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Window)
{
    QuietFocus::install(this);
}

namespace QuietFocus {

void install(QWidget* window)
{
    installRule();
    window->setProperty(quietProperty, true);
}

bool isInstalled(const QWidget* window)
{
    return window->property(quietProperty).toBool();
}

bool isTextInput(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // Text views' viewports and spin boxes' line edits take the focus for them.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return false;
}

void focusOnOpen(QWidget* widget)
{
    QWidget* window = widget->window();
    if (!window->isActiveWindow())
        window->setProperty(openingProperty, QVariant::fromValue(QPointer<QWidget>(widget)));
    widget->setFocus(Qt::OtherFocusReason);
}

QWidget* takeOpeningFocus(QWidget* window)
{
    const auto chosen = window->property(openingProperty).value<QPointer<QWidget>>();
    window->setProperty(openingProperty, QVariant());
    return chosen && chosen->window() == window && chosen->isVisible() ? chosen.data() : nullptr;
}

} // namespace QuietFocus
