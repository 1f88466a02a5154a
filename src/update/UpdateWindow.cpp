/*
 * Keeps at most one update window registered and replaces it on each request. show() hands the
 * request to a test presenter if one is set; otherwise it closes the registered window, builds a
 * model and either passes it to the snapshot or puts it into a new Frame. A close asked for by the
 * model and one from the title bar meet in closeEvent, which cancels a running download, clears
 * the registration and schedules the frame's deletion. The model is a child of the frame and goes
 * with it.
 */
#include "update/UpdateWindow.h"

#include "update/UpdateView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int testInstallDelayMs = 500;

UpdateWindow::Presenter& replacement()
{
    static UpdateWindow::Presenter presenter;
    return presenter;
}

QPointer<UpdateWindow::Frame>& shownWindow()
{
    static QPointer<UpdateWindow::Frame> window;
    return window;
}

void centre(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // On a 1920x1040 area at the origin the centre is (959, 519), so a 480x400 window moves to
    // (719, 319).
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace

namespace UpdateWindow {

Frame::Frame(UpdateModel* model) : m_model(model)
{
    model->setParent(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(UpdatePrompt::format(UpdatePrompt::L(QStringLiteral("%@ のアップデート")), {model->appName()}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new UpdateView(model, this);
    layout->addWidget(m_view);
    setFixedSize(m_view->size());
    // A guarded pointer, so that onClose does nothing once the frame has been deleted.
    const QPointer<Frame> self(this);
    model->onClose = [self] {
        if (self)
            self->close();
    };
}

void Frame::closeEvent(QCloseEvent* event)
{
    if (m_model->phase().kind == UpdateModel::Phase::Kind::downloading)
        m_model->cancelDownload();
    // A frame from makeWindow() alone is not registered and must not clear the entry of another
    // window.
    if (shownWindow() == this)
        shownWindow() = nullptr;
    event->accept();
    deleteLater();
}

void Frame::keyPressEvent(QKeyEvent* event)
{
    if (!m_view->handleKey(event->key()))
        QWidget::keyPressEvent(event);
}

Frame* makeWindow(UpdateModel* model)
{
    auto* frame = new Frame(model);
    // closeEvent calls deleteLater itself, so Qt is not to delete the frame on closing as well.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    return frame;
}

Frame* current()
{
    return shownWindow();
}

void show(const QString& appName, const QString& currentVersion, const UpdatePrompt::Feed& feed,
          const std::optional<UpdatePrompt::Source>& source, const UpdateModel::Phase& phase)
{
    // Returns before the open window is touched, so a presenter leaves it as it is.
    if (replacement())
        return replacement()({appName, currentVersion, feed, source, phase});
    if (shownWindow())
        shownWindow()->close();
    auto* model = new UpdateModel(appName, currentVersion, feed, source, phase);
    if (UpdatePrompt::isSnapshotting())
        return UpdatePrompt::snapshot(model);
    Frame* window = makeWindow(model);
    model->loadNotes();
    shownWindow() = window;
    centre(window);
    window->show();
    window->raise();
    window->activateWindow();
    window->view()->setFocus();
    if (qEnvironmentVariable("UPDATE_PROMPT_TEST_ACTION") == QStringLiteral("install")) {
        // The window may close within the delay and take its model along; the timer then does
        // nothing.
        const QPointer<UpdateModel> target(model);
        QTimer::singleShot(testInstallDelayMs, qApp, [target] {
            if (target)
                target->install();
        });
    }
}

void setPresenterForTesting(Presenter presenter)
{
    replacement() = std::move(presenter);
}

} // namespace UpdateWindow
