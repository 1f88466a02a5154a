#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QMenuBar;

// The window the Edit menu acts on: the one the user last worked in. The menu bar lies in the main
// window, and a click on it activates that window; such an activation does not count, so the menu
// still acts on the settings window the user came from. Main thread only.
class EditTarget : public QObject {
    Q_OBJECT

public:
    EditTarget(QMenuBar* bar, QObject* parent = nullptr);

    // The window now: the one last worked in while it is shown, else the active window.
    QWidget* window() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated();
    bool isMenuInput(const QObject* receiver) const;

    QPointer<QMenuBar> m_bar;
    QPointer<QWidget> m_worked;
    QPointer<QWidget> m_before; // the one worked in before the last activation
    bool m_inputSinceActivation = true;
};
