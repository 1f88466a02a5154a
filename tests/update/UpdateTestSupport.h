#pragma once

#include "platform/AppBundle.h"
#include "platform/UserDefaults.h"
#include "support/TestEnv.h"
#include "update/UpdateFeed.h"
#include "update/UpdateLaunch.h"
#include "update/UpdatePage.h"
#include "update/UpdateRecords.h"
#include "update/UpdateTexts.h"
#include "update/UpdateVersion.h"

#include <QFile>
#include <QTest>

// A temporary HOME with the user defaults inside it, and the build's application folder again after.
class UpdateDefaultsTest : public TempHomeTest {
protected:
    void TearDown() override
    {
        AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
        TempHomeTest::TearDown();
    }

    static std::unique_ptr<QSettings> defaults() { return UserDefaults::open(); }

    // An application folder with this Info.plist body (the entries inside <dict>).
    QString makeBundle(const QString& relative, const QString& entries)
    {
        const QString path = home() + QLatin1Char('/') + relative;
        writeFile(path + QStringLiteral("/Contents/Info.plist"),
                  QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n") +
                      entries.toUtf8() + "\n</dict>\n</plist>\n");
        return path;
    }

private:
};
