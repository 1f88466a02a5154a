/*
 * Puts one update window on screen at a time. Each request closes the open window and makes a new
 * model, which goes either to the snapshot renderer or into a new frame that is centred, raised
 * and given the focus.
 */
#include "updatewindow/UpdateWindow.h"

#include "update/UpdateLaunch.h"
#include "updatewindow/UpdateSnapshot.h"
#include "updatewindow/UpdateView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int testInstallDelayMs = 500;

void centre(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace

namespace UpdateWindow {

Host::Host(UpdateServices services) : m_services(UpdateServices::withSystemDefaults(std::move(services))) {}

void Host::show(const Request& request)
{
    // Closing runs the handler connected below, which empties *m_shown.
    if (*m_shown)
        (*m_shown)->close();
    auto* model = new UpdateModel(m_services, request.appName, request.currentVersion, request.feed, request.source,
                                  request.phase);
    if (UpdateLaunch::isSnapshotting())
        return UpdateSnapshot::render(model);
    Frame* window = makeWindow(model);
    // The view is already connected to the model here, so it sees the notes arrive.
    model->loadNotes();
    *m_shown = window;
    // The handler owns a share of the pointer, so it works after the host is gone. The comparison
    // keeps an older window from clearing a newer one.
    QObject::connect(window, &Frame::closing, window, [shown = m_shown, window] {
        if (*shown == window)
            *shown = nullptr;
    });
    centre(window);
    window->show();
    window->raise();
    window->activateWindow();
    window->view()->setFocus();
    if (qEnvironmentVariable("UPDATE_PROMPT_TEST_ACTION") == QStringLiteral("install")) {
        const QPointer<UpdateModel> target(model);
        QTimer::singleShot(testInstallDelayMs, qApp, [target] {
            if (target)
                target->install();
        });
    }
}

} // namespace UpdateWindow
