#include "ui/QuietFocusWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

const char* const quietProperty = "tavrelQuietFocus";
const char* const keptProperty = "tavrelQuietFocusKept";

bool isTabReason(Qt::FocusReason reason)
{
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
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
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* window = widget->window();
        if (!QuietFocus::isInstalled(window))
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (widget == window || QuietFocus::isTextInput(widget) || isTabReason(reason) || isRestoring(widget, reason)) {
            window->setProperty(keptProperty, QVariant::fromValue(QPointer<QWidget>(widget)));
            return false;
        }
        // No control takes the focus instead: the window keeps none.
        window->setProperty(keptProperty, QVariant());
        widget->clearFocus();
        return true;
    }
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

} // namespace QuietFocus
