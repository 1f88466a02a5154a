// The main of every test executable: an application object for Qt, the build's application folder,
// and the system log captured instead of written.
#include "platform/TeardownGuard.h"
#include "support/TestEnv.h"
#include "support/WaylandFrames.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Outlives the application object, so that it watches the object's teardown.
    TeardownGuard teardown;
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication app(argc, argv);
    TestEnv::installGlobals();
    const int result = RUN_ALL_TESTS();
    // The windows that the tests left are hidden as the application object goes.
    WaylandFrames::settle();
    // A test that never spins the loop leaves Qt's queued start-up work (the bus connections' dispatch
    // switch among it) waiting; it must run before the application object goes, or it leaks.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    teardown.arm(result, std::chrono::seconds(30));
    return result;
}
