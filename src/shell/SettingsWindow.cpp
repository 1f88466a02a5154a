#include "shell/SettingsWindow.h"

#include "model/L.h"
#include "model/Snapshot.h"
#include "platform/UserDefaults.h"
#include "shell/FrameOrigin.h"
#include "shell/MainWindow.h"
#include "shell/WindowPlacement.h"
#include "ui/OnWayland.h"
#include "ui/ScrollColumn.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/WindowFront.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr Qt::WindowFlags shownControls =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

QString autosaveName()
{
    return QString::fromLatin1(UserDefaults::Frame::settings);
}

// A kept position counts while some of its title strip lies on a screen, where it can be dragged.
bool onSomeScreen(const QRect& frame)
{
    const QRect titleBar(frame.x(), frame.y(), frame.width(), WindowPlacement::titleBarHeight);
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(),
                       [&titleBar](const QScreen* s) { return titleBar.intersects(s->availableGeometry()); });
}

} // namespace

SettingsWindow::SettingsWindow(AppModel& model, Options options, QWidget* parent)
    : QuietFocusWindow(parent, shownControls), m_snapshot(options.snapshot.value_or(Snapshot::isRequested()))
{
    setWindowTitle(L(QStringLiteral("設定")));
    Themed::setColor(this, QPalette::Window, Theme::groundNS());
    setAutoFillBackground(true);
    // Closing the settings never ends the application, even when no other window is shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_undo = new QUndoStack(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_fit = new ScreenFit(*this);
    // Once the frame is known, all of it goes inside the screen's free room; no move need follow.
    m_origin = new FrameOrigin(*this, [this] { m_fit->fit(); });
    // A tab taller than the screen's free room scrolls inside the window.
    m_view = new SettingsView(model, options.services);
    auto* scroll = new ScrollColumn(m_view);
    scroll->setHeightLimit([this] { return m_fit->room(); });
    layout->addWidget(scroll);
    layout->activate();

    m_restored = !m_snapshot && restoreFrame();
    if (!m_restored)
        centre();
}

// Only the position: the size follows the tab shown.
bool SettingsWindow::restoreFrame()
{
    const std::optional<QRect> frame = UserDefaults::frame(autosaveName());
    if (!frame || !onSomeScreen(*frame))
        return false;
    move(frame->topLeft());
    return true;
}

void SettingsWindow::centre()
{
    m_fit->centre();
}

// Only a window that opens now loses the first focus it gets. One already open keeps its focus: a
// clearing left for the next turn of the loop would take the focus from a Tab typed meanwhile.
void SettingsWindow::showSettings()
{
    const bool opening = !isVisible();
    bringToFront(this);
    if (opening)
        MainWindow::clearInitialFocus(this);
}

void SettingsWindow::moveEvent(QMoveEvent* event)
{
    QuietFocusWindow::moveEvent(event);
    saveFrame();
}

// Until the window is framed its position may still be its content's. On Wayland the window never
// learns where it is: the kept position stays, with the size the window has now.
void SettingsWindow::saveFrame()
{
    if (!isVisible() || m_snapshot || m_origin->isPending())
        return;
    QRect frame = frameGeometry();
    if (onWayland()) {
        const std::optional<QRect> kept = UserDefaults::frame(autosaveName());
        if (!kept)
            return;
        frame.moveTopLeft(kept->topLeft());
    }
    UserDefaults::setFrame(autosaveName(), frame);
}

SettingsWindowHost::SettingsWindowHost(AppModel& model, SettingsWindow::Options options)
    : m_model(model), m_options(std::move(options))
{
}

SettingsWindowHost::~SettingsWindowHost() = default;

SettingsWindow& SettingsWindowHost::makeSettingsWindow()
{
    if (!m_window)
        m_window = std::make_unique<SettingsWindow>(m_model, m_options);
    return *m_window;
}

void SettingsWindowHost::showSettings()
{
    makeSettingsWindow().showSettings();
}
