#include "update/UpdateRecords.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

class UpdateRecordsTest : public TempHomeTest {};

// A feed may name a version of nearly a megabyte; kept, it would make the defaults too large to be
// read again, and the next start would set them all aside.
TEST_F(UpdateRecordsTest, AVersionTooLongForTheDefaultsIsNotSkipped)
{
    UpdateRecords::setAutoInstall(true);
    UpdateRecords::skip(QStringLiteral("1.30"));
    const QString huge = QStringLiteral("1.") + QString(UserDefaults::sizeLimit, QLatin1Char('9'));
    UpdateRecords::skip(huge);

    EXPECT_LE(QFileInfo(UserDefaults::filePath()).size(), UserDefaults::sizeLimit);
    EXPECT_FALSE(UpdateRecords::isSkipped(huge));
    EXPECT_TRUE(UpdateRecords::autoInstall()) << "the other defaults stay";
    EXPECT_TRUE(
        QDir(QFileInfo(UserDefaults::filePath()).path()).entryList({QStringLiteral("*.unreadable*")}).isEmpty());
    EXPECT_TRUE(TestEnv::logLines().isEmpty());

    UpdateRecords::skip(QStringLiteral("1.31"));
    EXPECT_TRUE(UpdateRecords::isSkipped(QStringLiteral("1.31")));
}
