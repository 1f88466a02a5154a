#include "ui/ModalStaysShown.h"

#include "ui/OnWayland.h"
#include "ui/ShownWindows.h"
#include "ui/WindowFront.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

void ModalStaysShown::watchApplication()
{
    ShownWindows::watch([](QWidget& window) {
        if (window.windowModality() != Qt::NonModal && !isWatched(window))
            new ModalStaysShown(window);
    });
}

bool ModalStaysShown::isWatched(const QWidget& window)
{
    return window.findChild<ModalStaysShown*>(QString(), Qt::FindDirectChildrenOnly);
}

ModalStaysShown::ModalStaysShown(QWidget& window) : QObject(&window), m_window(&window)
{
    window.installEventFilter(this);
}

bool ModalStaysShown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized() &&
        m_window->windowModality() != Qt::NonModal)
        // Once the window manager's change has been taken in.
        QTimer::singleShot(0, this, &ModalStaysShown::comeBack);
    return false;
}

void ModalStaysShown::comeBack()
{
    if (!m_window || !m_window->isVisible())
        return;
    // xdg-shell reports no minimised state: Qt on Wayland takes the state back at the compositor's
    // next answer, while the compositor keeps the window hidden.
    if (!onWayland() && !m_window->isMinimized())
        return;
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    // A Wayland client cannot take a minimised window back: it shows the surface anew.
    if (onWayland())
        mapAnew(*m_window);
    m_window->raise();
    m_window->activateWindow();
}
