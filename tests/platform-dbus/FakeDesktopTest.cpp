// The harness itself: what the other D-Bus tests rely on of the mocks.
#include "fake-desktop/FakeDesktop.h"

#include <QDBusUnixFileDescriptor>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace FakeDesktop;

namespace {

// Calls logind directly and waits for the answer. On success the reply carries a descriptor, and
// the lock lives as long as a copy of it is open. The why text is also what a refusal is set for
// below.
QDBusMessage inhibit(const QString& why)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        logind, logindPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    message.setArguments({QStringLiteral("idle"), QStringLiteral("Tavrel app"), why, QStringLiteral("block")});
    return connection(Bus::system).call(message);
}

} // namespace

TEST(FakeDesktop, LogindInhibitorLastsWhileItsDescriptorIsOpen)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    QDBusMessage reply = inhibit(QStringLiteral("PreventUserIdleSystemSleep"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    {
        // This copy of the descriptor closes at the end of the block, but the reply still holds
        // its own.
        QDBusUnixFileDescriptor fd = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
        ASSERT_TRUE(fd.isValid());
        const QList<Inhibitor> held = logindInhibitors();
        ASSERT_EQ(held.size(), 1);
        EXPECT_EQ(held[0].who, QStringLiteral("Tavrel app"));
        EXPECT_EQ(held[0].why, QStringLiteral("PreventUserIdleSystemSleep"));
        // The mock reports the caller's process and user, which here are the test's own.
        EXPECT_EQ(held[0].pid, static_cast<uint>(getpid()));
        EXPECT_EQ(held[0].uid, static_cast<uint>(getuid()));
    }
    reply = QDBusMessage(); // the reply's own copy of the descriptor goes too
    // The mock learns of the closed descriptor a little later, so the list is polled and not read
    // once.
    ASSERT_TRUE(waitUntil([&] { return logindInhibitors().isEmpty(); }));
}

TEST(FakeDesktop, RefusedInhibitAndServiceRestart)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    ASSERT_EQ(mockCall(Bus::system, logind, logindPath, QStringLiteral("RefuseInhibit"), {QStringLiteral("x")}).type(),
              QDBusMessage::ReplyMessage);
    // The same text as given to RefuseInhibit, so this request comes back as a D-Bus error.
    EXPECT_EQ(inhibit(QStringLiteral("x")).type(), QDBusMessage::ErrorMessage);

    ASSERT_TRUE(stopService(Bus::system, upower));
    auto again = StartedMock::start(QStringLiteral("upower"), Bus::system, upower);
    ASSERT_TRUE(again);
    // Setting a property shows that the restarted mock really answers under its name.
    EXPECT_TRUE(setProperty(Bus::system, upower, upowerPath, QStringLiteral("org.freedesktop.UPower"),
                            QStringLiteral("OnBattery"), true));
}
