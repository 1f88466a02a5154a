#pragma once

#include <QWidget>

// A window in which clicks never move the keyboard focus onto buttons and other non-text
// controls, so no focus ring shows where the user clicked, while Tab still moves the focus through
// every control. Text inputs take the focus however they are reached.
class QuietFocusWindow : public QWidget {
    Q_OBJECT

public:
    explicit QuietFocusWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};

namespace QuietFocus {

// Gives any window (a dialog, a main window) the same rule.
void install(QWidget* window);
bool isInstalled(const QWidget* window);

// Whether a widget takes the focus by any road: text fields, text views, spin boxes, date and
// time editors, editable combo boxes, selectable labels.
bool isTextInput(const QWidget* widget);

// Gives the widget the keyboard focus. While its window is still opening, the window's clearing of
// its controls' focus (the next turn of the loop) gives it back to this widget instead.
void focusOnOpen(QWidget* widget);
// The widget that asked for the focus while the window was opening, handed out once.
QWidget* takeOpeningFocus(QWidget* window);

} // namespace QuietFocus
