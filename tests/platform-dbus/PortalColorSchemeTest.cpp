// The desktop portal's colour scheme against the fake desktop's portal (templates/portal_settings.py).
#include "fake-desktop/FakeDesktop.h"

#include "platform/PortalColorScheme.h"
#include "support/TestEnv.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace FakeDesktop;

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

QVariant variant(const QVariant& inner)
{
    return QVariant::fromValue(QDBusVariant(inner));
}

class PortalColorSchemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        TestEnv::logLines().clear();
    }

    static bool portalHelper(const char* method, const QVariantList& args)
    {
        const QDBusMessage reply = mockCall(Bus::session, portal, portalPath, QString::fromLatin1(method), args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.type() == QDBusMessage::ReplyMessage;
    }
    static bool setScheme(uint scheme) { return portalHelper("SetColorScheme", {scheme}); }
    static bool setSetting(const QString& nameSpace, const QString& key, const QVariant& value)
    {
        return portalHelper("SetSetting", {nameSpace, key, variant(value)});
    }
    // How often the portal now on the bus has answered Read.
    static int reads()
    {
        const QDBusMessage reply =
            mockCall(Bus::session, portal, portalPath, QStringLiteral("GetMethodCalls"), {QStringLiteral("Read")});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return -1;
        const QDBusArgument calls = reply.arguments().constFirst().value<QDBusArgument>();
        int count = 0;
        calls.beginArray();
        while (!calls.atEnd()) {
            qulonglong time = 0;
            QVariantList args;
            calls.beginStructure();
            calls >> time >> args;
            calls.endStructure();
            ++count;
        }
        calls.endArray();
        return count;
    }

    std::unique_ptr<PortalColorScheme> makeSource()
    {
        return std::make_unique<PortalColorScheme>(connection(Bus::session));
    }
};

} // namespace

TEST(PortalColorSchemeValue, DarkIsOnlyAUint32OfOneInAnyNumberOfVariants)
{
    const struct {
        const char* what;
        QVariant value;
        bool dark;
    } cases[] = {
        {"prefer dark", QVariant(1u), true},
        {"prefer dark in a variant", variant(1u), true},
        {"prefer dark in two variants", variant(variant(1u)), true},
        {"prefer dark in three variants", variant(variant(variant(1u))), true},
        {"no preference", variant(variant(0u)), false},
        {"prefer light", variant(variant(2u)), false},
        {"an unknown value", variant(variant(7u)), false},
        {"a signed one", variant(variant(1)), false},
        {"a text", variant(variant(QStringLiteral("1"))), false},
        {"nothing", QVariant(), false},
        {"an empty variant", variant(QVariant()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PortalColorScheme::isDark(c.value), c.dark);
    }
}

// The portal of Debian 12 answers Read with the value in two variants, newer ones in one.
TEST_F(PortalColorSchemeTest, ReadsTheSchemeInEitherWrapping)
{
    for (const uint layers : {2u, 1u}) {
        SCOPED_TRACE(layers);
        ASSERT_TRUE(portalHelper("SetReadLayers", {layers}));
        ASSERT_TRUE(setScheme(1));
        const auto source = makeSource();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return source->prefersDark(); }));
    }
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

// Only color-scheme of the appearance namespace counts, and only from the portal itself.
TEST_F(PortalColorSchemeTest, FollowsSettingChangedOfThePortalAlone)
{
    ASSERT_TRUE(setScheme(1));
    const auto source = makeSource();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return source->prefersDark(); }));
    QSignalSpy changed(source.get(), &ColorSchemeSource::changed);

    // Each of these would make the look light if it were taken.
    ASSERT_TRUE(setSetting(QStringLiteral("org.gnome.desktop.interface"), colorScheme, 2u));
    ASSERT_TRUE(setSetting(appearance, QStringLiteral("contrast"), 0u));
    QDBusConnection forger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("forger"));
    ASSERT_TRUE(forger.isConnected());
    QDBusMessage forged = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    forged.setArguments({appearance, colorScheme, variant(2u)});
    ASSERT_TRUE(forger.send(forged));
    // A round trip: the bus has passed the forged signal on before the portal's next ones.
    ASSERT_TRUE(forger.interface()->isServiceRegistered(portal).value());

    // Were any of them taken, these would switch the look twice more.
    ASSERT_TRUE(setScheme(1));
    ASSERT_TRUE(setScheme(2));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !source->prefersDark(); }));
    EXPECT_EQ(changed.count(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("forger"));
}

// A portal that comes later is read and followed; one that goes away leaves the light look.
TEST_F(PortalColorSchemeTest, FollowsThePortalComingAndGoing)
{
    ASSERT_TRUE(stopService(Bus::session, portal));
    const auto source = makeSource();
    EXPECT_FALSE(source->prefersDark());

    const auto again = StartedMock::start(QStringLiteral("portal_settings"), Bus::session, portal);
    ASSERT_TRUE(again);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return reads() >= 1; }));
    ASSERT_TRUE(setScheme(1));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return source->prefersDark(); }));
    // A session without a portal is no fault to log.
    EXPECT_TRUE(TestEnv::logLines().isEmpty());

    QSignalSpy changed(source.get(), &ColorSchemeSource::changed);
    ASSERT_TRUE(stopService(Bus::session, portal));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !source->prefersDark(); }));
    EXPECT_EQ(changed.count(), 1);
}
