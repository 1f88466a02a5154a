/*
 * Checks that the kept zone follows a change of TZ and that its conversion shows the same clock
 * time as Qt's own.
 */
#include "model/LocalZone.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Sets TZ for the C library and the kept zone alike, and puts the old value back.
class LocalZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An unset TZ differs from an empty one, so the flag decides between putting back and
        // unsetting.
        m_hadTZ = qEnvironmentVariableIsSet("TZ");
        m_oldTZ = qgetenv("TZ");
    }
    void TearDown() override
    {
        if (m_hadTZ)
            qputenv("TZ", m_oldTZ);
        else
            qunsetenv("TZ");
        tzset();
    }
    static void setTZ(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

    bool m_hadTZ = false;
    QByteArray m_oldTZ;
};

} // namespace

TEST_F(LocalZoneTest, FollowsAChangeOfTheZoneAndAgreesWithTheCLibrary)
{
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC); // 22:13:20 UTC
    const struct {
        const char* zone;
        QString clock;
    } cases[] = {
        {"Asia/Tokyo", QStringLiteral("07:13")},
        {"Europe/Berlin", QStringLiteral("23:13")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        setTZ(c.zone);
        // Converting before the new id shows up could still use the previous zone.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return LocalZone::current().id() == QByteArray(c.zone); }));
        const QDateTime local = LocalZone::toLocal(moment);
        // QDateTime compares moments, so this holds in any zone; the clock text checks the offset:
        // 22:13 plus nine hours is 07:13.
        EXPECT_EQ(local, moment);
        EXPECT_EQ(local.toString(QStringLiteral("HH:mm")), c.clock);
        EXPECT_EQ(local.toString(QStringLiteral("HH:mm")), moment.toLocalTime().toString(QStringLiteral("HH:mm")));
    }
}
