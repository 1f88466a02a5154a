/*
 * Runs the notifier and its D-Bus client against a mock notification server on the session bus and
 * checks both directions: what reaches the server, and which answers come back. The helpers
 * question and steer the mock, by reading its recorded calls, making it emit signals or replacing
 * its methods, while the fixture joins client and notifier and collects the responses. Almost
 * everything is asynchronous, so a test first has the status published, then sends, and waits for
 * a visible effect before it compares. That something did not happen is shown by a later event
 * that did arrive, or by logs and call counts.
 */
#include "services/Notifier.h"
#include "fake-desktop/FakeDesktop.h"
#include "model/AppInfo.h"
#include "model/Snapshot.h"
#include "model/StringTable.h"
#include "platform/AppBundle.h"
#include "platform/NotificationsDBus.h"
#include "support/TestEnv.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace FakeDesktop;

namespace {

// An upper limit, not a delay: each wait ends as soon as its condition holds, so only a failing
// test takes this long.
constexpr int waitMs = 20000;

// Calls the mock's own control methods, at the same name and path as the notification service it
// plays. The reply may be an error, which callers have to check.
QDBusMessage mock(const QString& method, const QVariantList& args = {})
{
    return mockCall(Bus::session, notifications, notificationsPath, method, args);
}

// The arguments of every Notify the server received, in order.
QList<QVariantList> notifyCalls()
{
    // The reply is an array of structures, each holding a number and an array of variants. It is
    // taken apart by hand, and every begin needs its matching end in reverse order, or the reading
    // position goes astray.
    const QDBusMessage reply = mock(QStringLiteral("GetMethodCalls"), {QStringLiteral("Notify")});
    QList<QVariantList> calls;
    // An error gives an empty list, which looks the same as a server that received nothing.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return calls;
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        qulonglong when = 0;
        QVariantList args;
        array.beginStructure();
        // Not used, but it must be read to move on to the arguments.
        array >> when;
        array.beginArray();
        while (!array.atEnd()) {
            QDBusVariant value;
            array >> value;
            // Unwraps one level only: a nested map such as the hints stays a QDBusArgument, which
            // the caller has to convert.
            args << value.variant();
        }
        array.endArray();
        array.endStructure();
        calls << args;
    }
    array.endArray();
    return calls;
}

// Counts the recorded calls of one method. A failed query gives -1, so that it cannot pass for
// "never called".
int callCount(const QString& method)
{
    const QDBusMessage reply = mock(QStringLiteral("GetMethodCalls"), {method});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return -1;
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    int count = 0;
    array.beginArray();
    while (!array.atEnd()) {
        qulonglong when = 0;
        QVariantList ignored;
        array.beginStructure();
        array >> when >> ignored;
        array.endStructure();
        ++count;
    }
    array.endArray();
    return count;
}

// The mock emits the signal itself, so it arrives with the server as its sender, which a signal
// sent from the test's own connection would not.
void serverSignal(const QString& name, const QString& signature, const QVariantList& args)
{
    const QDBusMessage reply = mock(QStringLiteral("EmitSignal"), {notifications, name, signature, args});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// The code is Python, run by the mock whenever the method is called; assigning to "ret" sets the
// reply. A method of the same name is replaced from then on.
void replaceServerMethod(const QString& name, const QString& in, const QString& out, const QString& code)
{
    const QDBusMessage reply = mock(QStringLiteral("AddMethod"), {notifications, name, in, out, code});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

} // namespace

class NotifierTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        StringTable::setForTesting(QHash<QString, QString>{});
        m_notifier.onResponse = [this](const QString& action) { m_responses << action; };
    }
    // The snapshot environment and the bundle path are set for the whole process, so values left
    // by one test would reach the next.
    void TearDown() override
    {
        Snapshot::setEnvForTesting(std::nullopt);
        AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
        TempHomeTest::TearDown();
    }

    // Prepares and waits until the server's answer is published.
    void prepare()
    {
        // The spy must exist before the call, because the status can be published during it;
        // waiting alone would then miss the signal and run into the time limit.
        QSignalSpy published(&m_notifier, &Notifier::statusChanged);
        m_notifier.prepare();
        ASSERT_TRUE(published.count() > 0 || published.wait(waitMs));
    }
    // Sends and waits until the server has shown it; the server's id.
    uint sendAndWait(const QString& body, const QString& category = {})
    {
        const qsizetype before = notifyCalls().size();
        m_notifier.send(body, category);
        EXPECT_TRUE(QTest::qWaitFor([&] { return notifyCalls().size() > before; }, waitMs));
        // The mock numbers its notices from 1; ours is the latest. Answers to it count only once
        // the client has read the server's reply.
        const uint id = uint(notifyCalls().size());
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_client.isOurs(id); }, waitMs)) << id;
        return id;
    }

    // Declared before the notifier, which takes it in its constructor; members are initialised in
    // this order.
    NotificationsDBus m_client{QDBusConnection::sessionBus()};
    Notifier m_notifier{m_client};
    QStringList m_responses;
};

TEST_F(NotifierTest, AServerThatAnswersMeansAllowedAndNoticesCarryTheirActions)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    prepare();
    ASSERT_EQ(m_notifier.status(), Notifier::Status::allowed);

    sendAndWait(QStringLiteral("あと 5分 で終わります。"), Notifier::extendCategory);
    sendAndWait(QStringLiteral("終わりました"));
    const QList<QVariantList> calls = notifyCalls();
    ASSERT_EQ(calls.size(), 2);
    const QVariantList& warning = calls[0];
    // The positions follow the parameters of Notify: 4 is the body, 5 the actions and 6 the hints.
    // The 0 at position 1 means that no earlier notice is replaced.
    ASSERT_EQ(warning.size(), 8);
    EXPECT_EQ(warning[0].toString(), AppInfo::name());
    EXPECT_EQ(warning[1].toUInt(), 0u);
    EXPECT_EQ(warning[3].toString(), AppInfo::name());
    EXPECT_EQ(warning[4].toString(), QStringLiteral("あと 5分 で終わります。"));
    // The actions alternate key and label, so the six texts are three buttons or clicks. The
    // category adds the two extensions; the plain notice further down has the default action
    // alone. The outer parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(warning[5].toStringList(),
              (QStringList{QStringLiteral("default"), AppInfo::name(), QStringLiteral("extend30"),
                           QStringLiteral("＋30分"), QStringLiteral("extend60"), QStringLiteral("＋1時間")}));
    const QVariantMap hints = qdbus_cast<QVariantMap>(warning[6].value<QDBusArgument>());
    EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("jp.hedmarsk.tavrel"));
    EXPECT_EQ(calls[1][5].toStringList(), (QStringList{QStringLiteral("default"), AppInfo::name()}));
    EXPECT_TRUE(TestEnv::logLines().isEmpty()) << TestEnv::logLines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(NotifierTest, TextFromOthersStaysPlainWhenTheServerReadsMarkup)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    prepare();
    const QString body = QStringLiteral("「<b>Safari</b> & Co」の監視が終わりました");
    sendAndWait(body); // the stock server advertises body-markup
    EXPECT_EQ(notifyCalls().constLast()[4].toString(),
              QStringLiteral("「&lt;b&gt;Safari&lt;/b&gt; &amp; Co」の監視が終わりました"));

    // The server now no longer offers body-markup. There is no second prepare, so the next notice
    // has to follow what the server offers at that time; escaping it again would show the entities
    // to the user as text.
    replaceServerMethod(QStringLiteral("GetCapabilities"), QString(), QStringLiteral("as"),
                        QStringLiteral("ret = ['body', 'actions']"));
    sendAndWait(body);
    EXPECT_EQ(notifyCalls().constLast()[4].toString(), body);
}

TEST_F(NotifierTest, OnlyAnswersToOurOwnNoticesFromTheServerReachTheShell)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    prepare();
    const uint ours = sendAndWait(QStringLiteral("あと 5分 で終わります。"), Notifier::extendCategory);

    // Another program's notice, and a forged answer from a peer that is not the server.
    serverSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {ours + 100, QStringLiteral("extend60")});
    // A second connection has its own unique name on the bus. The forged signal therefore matches
    // in path, interface, member and id, and only its sender gives it away.
    QDBusConnection forger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("forger"));
    QDBusMessage forged = QDBusMessage::createSignal(notificationsPath, notifications, QStringLiteral("ActionInvoked"));
    forged.setArguments({ours, QStringLiteral("extend60")});
    ASSERT_TRUE(forger.send(forged));
    // A blocking call on the same connection: the bus handles a connection's messages in order, so
    // when the answer is back the forged signal has been passed on. Without this it might arrive
    // after the comparison and prove nothing.
    forger.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                               QStringLiteral("/org/freedesktop/DBus"),
                                               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));

    serverSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {ours, QStringLiteral("extend30")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_responses.isEmpty(); }, waitMs));
    // A notice can be answered more than once; its id stays valid until the server reports it
    // closed.
    serverSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {ours, QStringLiteral("default")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_responses.size() >= 2; }, waitMs));
    EXPECT_EQ(m_responses, (QStringList{QStringLiteral("extend30"), QStringLiteral("default")}));

    // Once the server has closed the notice, its id may belong to someone else.
    serverSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"), {ours, 2u});
    serverSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {ours, QStringLiteral("extend60")});
    // The answer to this later notice serves as a marker. The server's signals arrive in order, so
    // once it is here, the answer to the closed notice has had its turn and was dropped.
    const uint next = sendAndWait(QStringLiteral("終わりました"));
    serverSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {next, QStringLiteral("default")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_responses.size() >= 3; }, waitMs));
    EXPECT_EQ(m_responses,
              (QStringList{QStringLiteral("extend30"), QStringLiteral("default"), QStringLiteral("default")}));
    // Qt keeps a named connection open until it is released by that name.
    QDBusConnection::disconnectFromBus(QStringLiteral("forger"));
}

TEST_F(NotifierTest, WithoutAServerNoticesAreOffAndNothingIsSent)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    // Stopped before the status is first read, so the notifier never sees a server.
    ASSERT_TRUE(stopService(Bus::session, notifications));
    prepare();
    EXPECT_EQ(m_notifier.status(), Notifier::Status::off);

    m_notifier.send(QStringLiteral("終わりました"));
    // The text of an unsent notice goes to the log, so it is not lost without trace.
    EXPECT_EQ(TestEnv::logLines(),
              QStringList{QStringLiteral("Tavrel: 通知がオフのため出しませんでした: 終わりました")});

    TestEnv::logLines().clear();
    QSignalSpy requesting(&m_notifier, &Notifier::requestingChanged);
    QSignalSpy published(&m_notifier, &Notifier::statusChanged);
    m_notifier.request();
    // The request is open as soon as the first call returns, before any answer, which is what lets
    // the second one be ignored.
    m_notifier.request(); // a second request while the first is open asks nothing more
    EXPECT_TRUE(m_notifier.requesting());
    ASSERT_TRUE(published.wait(waitMs));
    EXPECT_FALSE(m_notifier.requesting());
    // One change to true and one back to false; a second request that was taken up would have
    // added more.
    EXPECT_EQ(requesting.count(), 2);
    EXPECT_EQ(m_notifier.status(), Notifier::Status::off);
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    // Only the beginning is compared, since the rest is the reason for the failure.
    EXPECT_TRUE(TestEnv::logLines().first().startsWith(QStringLiteral("Tavrel: 通知の許可を求められませんでした: ")));
}

TEST_F(NotifierTest, RequestAsksOnceAndRefreshesAfterwards)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    // Removes calls recorded so far, so that the count below starts at zero.
    ASSERT_EQ(mock(QStringLiteral("ClearCalls")).type(), QDBusMessage::ReplyMessage);
    QSignalSpy published(&m_notifier, &Notifier::statusChanged);
    // There is no prepare before this: a request also works while the status has not yet been
    // read.
    m_notifier.request();
    m_notifier.request();
    ASSERT_TRUE(published.wait(waitMs));
    EXPECT_FALSE(m_notifier.requesting());
    EXPECT_EQ(m_notifier.status(), Notifier::Status::allowed);
    EXPECT_EQ(callCount(QStringLiteral("GetCapabilities")), 2) << "one question, one refresh";
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

// The status is read while the server is still in order, so the notice is really sent and fails
// only there.
TEST_F(NotifierTest, AFailedDeliveryIsLogged)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    prepare();
    replaceServerMethod(QStringLiteral("Notify"), QStringLiteral("susssasa{sv}i"), QStringLiteral("u"),
                        QStringLiteral("raise dbus.exceptions.DBusException('the server is full', "
                                       "name='org.freedesktop.Notifications.Error.Full')"));
    m_notifier.send(QStringLiteral("終わりました"));
    // Sending returns before the server has answered, so the error reaches the log later. The
    // entry carries the message of the D-Bus error, not its name.
    ASSERT_TRUE(QTest::qWaitFor([] { return !TestEnv::logLines().isEmpty(); }, waitMs));
    EXPECT_EQ(TestEnv::logLines(), QStringList{QStringLiteral("Tavrel: 通知を出せませんでした: the server is full")});
}

TEST_F(NotifierTest, SnapshotModeFakesTheStateButOnlyInSnapshotMode)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    // The state is given but the snapshot path is not, so this is no snapshot and the value must
    // be ignored.
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT_NOTIFY"), QStringLiteral("notasked")}});
    prepare();
    EXPECT_EQ(m_notifier.status(), Notifier::Status::allowed) << "the real state is read";

    // An empty value counts as off, not as if the variable were absent.
    const struct {
        const char* value;
        Notifier::Status status;
    } cases[] = {{"on", Notifier::Status::allowed},
                 {"notasked", Notifier::Status::notAsked},
                 {"off", Notifier::Status::off},
                 {"", Notifier::Status::off}};
    for (const auto& c : cases) {
        Snapshot::setEnvForTesting(
            Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/tmp/shot.png")},
                        {QStringLiteral("TAVREL_SNAPSHOT_NOTIFY"), QString::fromLatin1(c.value)}});
        // A new spy for each case starts at zero. The signal has to come even when the status
        // stays the same, as with the last two cases, which are both off; otherwise the wait would
        // fail.
        QSignalSpy published(&m_notifier, &Notifier::statusChanged);
        m_notifier.refresh();
        EXPECT_EQ(published.count(), 0) << "published on a later turn of the main loop";
        ASSERT_TRUE(published.wait(waitMs));
        EXPECT_EQ(m_notifier.status(), c.status) << c.value;
    }

    // A faked status holds back real notices too: "not asked" is treated like "off" when sending,
    // and the number of calls at the server must not change.
    const int before = int(notifyCalls().size());
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/tmp/shot.png")},
                                           {QStringLiteral("TAVREL_SNAPSHOT_NOTIFY"), QStringLiteral("notasked")}});
    QSignalSpy published(&m_notifier, &Notifier::statusChanged);
    m_notifier.refresh();
    ASSERT_TRUE(published.wait(waitMs));
    m_notifier.send(QStringLiteral("本文"));
    EXPECT_EQ(TestEnv::logLines(), QStringList{QStringLiteral("Tavrel: 通知がオフのため出しませんでした: 本文")});
    EXPECT_EQ(notifyCalls().size(), before);
}

TEST_F(NotifierTest, OutsideAnApplicationFolderNoticesAreOff)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    // A path in the temporary home that is not an application folder.
    AppBundle::setPathForTesting(home() + QStringLiteral("/no-bundle"));
    QSignalSpy published(&m_notifier, &Notifier::statusChanged);
    // Called directly, without the fixture's wait: here the status is known as soon as the call
    // returns, with no question to the server.
    m_notifier.prepare();
    EXPECT_EQ(m_notifier.status(), Notifier::Status::off);
    // The request ends at once and leaves no log entry, since the comparison below finds only the
    // line for the unsent notice.
    m_notifier.request();
    EXPECT_FALSE(m_notifier.requesting());
    m_notifier.send(QStringLiteral("本文"));
    EXPECT_EQ(TestEnv::logLines(), QStringList{QStringLiteral("Tavrel: 通知がオフのため出しませんでした: 本文")});
    EXPECT_EQ(notifyCalls().size(), 0);
}
