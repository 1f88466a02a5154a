// The main of every test executable: an application object for Qt, the build's application folder,
// and the system log captured instead of written.
#include "support/TestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication app(argc, argv);
    TestEnv::installGlobals();
    return RUN_ALL_TESTS();
}
