#include "shell/MainWindow.h"

#include "engine/AppModel.h"
#include "model/AppInfo.h"
#include "model/Snapshot.h"
#include "platform/UserDefaults.h"
#include "shell/FrameOrigin.h"
#include "shell/RootView.h"
#include "ui/OnWayland.h"
#include "ui/ShellActions.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/WindowFront.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Titled, closable and minimisable; its size follows the content.
constexpr Qt::WindowFlags shownControls = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;

constexpr int assumedTitleBar = 40;

} // namespace

MainWindow::MainWindow(AppModel& model, Options options, QWidget* parent)
    : QuietFocusWindow(parent, shownControls), m_model(model), m_hooks(std::move(options.hooks)),
      m_views(options.views),
      m_placement(this, QString::fromLatin1(UserDefaults::Frame::legacyMain), std::move(options.screens))
{
    setWindowTitle(AppInfo::name());
    Themed::setColor(this, QPalette::Window, Theme::groundNS());
    setAutoFillBackground(true);
    m_undo = new QUndoStack(this);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    new FrameOrigin(*this, [this] { framed(); });
    makeContent();
}

void MainWindow::setMenuBar(QMenuBar* bar)
{
    m_layout->setMenuBar(bar);
    fitToScreen();
}

void MainWindow::makeContent()
{
    m_root = new RootView(m_model, m_views, this);
    m_layout->addWidget(m_root);
    fitToScreen();
    m_layout->activate();
}

// The window is never taller than its screen's free room, title bar and menu bar included.
void MainWindow::fitToScreen()
{
    const QRect room = m_placement.visibleFrame();
    if (!m_root || room.isEmpty())
        return;
    // Before the window manager has framed it, a title bar of the usual height is assumed. On
    // Wayland nobody frames it: its title bar is drawn in its own margins.
    const int outer = onWayland()                      ? 0
                      : isVisible() && !m_framePending ? frameGeometry().height() - height()
                                                       : assumedTitleBar;
    const int frame = outer + contentsMargins().top() + contentsMargins().bottom();
    const QWidget* bar = m_layout->menuBar();
    const int menu = bar ? bar->sizeHint().height() : 0;
    m_root->setHeightLimit(room.height() - frame - menu);
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QuietFocusWindow::event(event);
    if (event->type() == QEvent::Show)
        m_framePending = frameGeometry() == geometry();
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)
        fitToScreen();
    // Brought back by the desktop's own means (an X11 window manager's window list).
    if (event->type() == QEvent::WindowStateChange && !isMinimized() &&
        (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized))
        m_minimisedByClose = false;
    return handled;
}

void MainWindow::showWindow()
{
    if (!m_root) {
        makeContent();
        if (m_hiddenTopLeft)
            move(*m_hiddenTopLeft);
        m_hiddenTopLeft.reset();
        m_placement.keepOnScreen();
    }
    m_minimisedByClose = false;
    bringToFront(this);
    clearInitialFocus(this);
}

void MainWindow::clearInitialFocus(QWidget* window)
{
    QTimer::singleShot(0, window, [window] {
        // A field that asked for the keyboard as the window opened keeps it.
        if (QWidget* chosen = QuietFocus::takeOpeningFocus(window)) {
            chosen->setFocus(Qt::OtherFocusReason);
            return;
        }
        window->setFocus(Qt::OtherFocusReason);
    });
}

// The window is never really closed: the close button either quits or puts it away.
void MainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_model.settings().closeAction == CloseAction::quit) {
        if (m_hooks.quit)
            m_hooks.quit();
        else
            ShellActions::quit();
        return;
    }
    if (m_hooks.updateStatusItem)
        m_hooks.updateStatusItem();
    if (!trayAvailable()) {
        m_minimisedByClose = true;
        showMinimized();
        return;
    }
    closeToTray();
}

void MainWindow::closeToTray()
{
    if (isClosedToTray())
        return;
    m_hiddenTopLeft = frameGeometry().topLeft();
    hide();
    // The screens are released while nobody can see them.
    if (RootView* root = m_root) {
        m_root = nullptr;
        m_layout->removeWidget(root);
        root->hide();
        root->deleteLater();
    }
}

bool MainWindow::trayAvailable() const
{
    return m_hooks.trayAvailable ? m_hooks.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

// A window that grows (another screen, a taller limit) stays inside the screen's free room.
void MainWindow::resizeEvent(QResizeEvent* event)
{
    QuietFocusWindow::resizeEvent(event);
    if (isVisible() && !m_framePending && !Snapshot::isRequested())
        m_placement.keepOnScreen();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QuietFocusWindow::moveEvent(event);
    fitToScreen();
    // Until the frame is known, the window's position may still be its content's.
    if (isVisible() && !m_framePending)
        m_placement.save();
}

// The frame's height is known once the window manager has framed the window: only then can the
// whole frame be put inside the screen's free room. No move need follow the framing.
void MainWindow::framed()
{
    m_framePending = false;
    fitToScreen();
    // The snapshot mode keeps its windows off every screen.
    if (!Snapshot::isRequested())
        m_placement.keepOnScreen();
}

// A drag that no control took moves the window, as dragging its title bar would.
void MainWindow::mousePressEvent(QMouseEvent* event)
{
    if (!m_drag.press(event))
        QuietFocusWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.move(*this, event))
        QuietFocusWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag.release(event))
        QuietFocusWindow::mouseReleaseEvent(event);
}
