// The program: the application object, the icon font, the self-test's files, then the one
// delegate that runs everything else (handing over to the self-test or the snapshot mode).
#include "model/SelfTestPrepare.h"
#include "platform/AppBundle.h"
#include "platform/Autostart.h"
#include "platform/GraphicalSession.h"
#include "platform/TeardownGuard.h"
#include "platform/TerminationSignals.h"
#include "selftest/SelfTest.h"
#include "shell/AppDelegate.h"
#include "shell/AppStyle.h"
#include "shell/MainWindow.h"
#include "shell/TrayBackend.h"
#include "snapshot/SnapshotMode.h"
#include "ui/DrawnFrame.h"
#include "ui/FixedWindowState.h"
#include "ui/MaterialSymbols.h"
#include "ui/ModalStaysShown.h"
#include "ui/OwnerWindow.h"
#include "ui/PopupSpan.h"
#include "ui/UIType.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    // From the first instant: a signal during the start-up ends the program cleanly once the event
    // loop runs, never by the default action.
    TerminationSignals::catchEarly();
    // Without a display Qt would abort with a message of its own.
    if (!GraphicalSession::available()) {
        std::fprintf(stderr, "%s\n", GraphicalSession::missingText().toUtf8().constData());
        return 1;
    }
    // Outlives the application object, so that it watches the object's teardown.
    TeardownGuard teardown;
    QApplication app(argc, argv);
    // The launcher's id: Wayland's app id, by which the compositor gives the window the launcher's
    // icon and groups them.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(Autostart::entryId));
    // Closing the last window is the close action's decision, not Qt's.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new AppStyle);
    QApplication::setFont(UIType::desktop());
    MaterialSymbols::registerFont();
    QApplication::setWindowIcon(QIcon(AppBundle::resourcesPath() + QStringLiteral("/tavrel.svg")));
    DrawnFrame::watchApplication();
    FixedWindowState::watchApplication();
    PopupSpan::watchApplication();
    OwnerWindow::watchApplication();
    ModalStaysShown::watchApplication();
    // Before the run controller exists, so that it already reads the self-test's folder.
    SelfTest::prepareIfRequested();
    // Ends with the event loop, before the application object, so that its windows go first.
    AppDelegate::Options options;
    // A history of tens of megabytes is read and written without holding up the window or the end.
    options.services.historyStorage = RunHistory::Storage::background;
    options.snapshot = [](AppDelegate& delegate) {
        if (MainWindow* window = delegate.window())
            Snapshot::placeOffscreen(window);
        Snapshot::runIfRequested(delegate);
    };
    options.selfTest = [](AppDelegate& delegate) { SelfTest::run(delegate); };
    auto delegate = std::make_unique<AppDelegate>(std::move(options));
    QTimer::singleShot(0, delegate.get(), &AppDelegate::applicationDidFinishLaunching);
    const int result = QApplication::exec();
    delegate.reset();
    // The run has ended and everything is stored: a quit never hangs in what is left.
    teardown.arm(result, std::chrono::seconds(10));
    return result;
}
