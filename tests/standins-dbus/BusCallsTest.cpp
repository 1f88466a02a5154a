// The stand-ins' D-Bus calls against the fake desktop's mocks; never the machine's buses.
#include "fake-desktop/FakeDesktop.h"

#include "standins/BusCalls.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>

using FakeDesktop::Bus;

namespace {

// One entry of the mock's record without its timestamp, so tests compare the method name and the
// arguments and nothing that varies between runs.
struct Call {
    QString method;
    QVariantList args;
};

// What a mock has been asked, through python3-dbusmock's own record.
QList<Call> callsOf(Bus bus, const QString& service, const QString& path)
{
    QList<Call> calls;
    const QDBusMessage reply = FakeDesktop::mockCall(bus, service, path, QStringLiteral("GetCalls"));
    // A failed GetCalls gives the same empty list as a mock that was never called, so tests check
    // for emptiness or size before they index into the result.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    // QtDBus hands an array of structures over undecoded, as a QDBusArgument, so it is walked by
    // hand. Each begin call needs its matching end call, or the reading position is wrong for
    // whatever follows.
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        Call call;
        quint64 time = 0;
        array.beginStructure();
        // The fields of a structure can only be read in order, so the time is taken out first
        // although nothing uses it.
        array >> time >> call.method >> call.args;
        array.endStructure();
        calls << call;
    }
    array.endArray();
    return calls;
}

// Gives a mock one more method at run time; the in and out strings are D-Bus signatures, such as
// "ssi" for two strings and an integer. True means the mock accepted the method, not that anybody
// has called it.
bool addMethod(Bus bus, const QString& service, const QString& path, const QString& iface, const QString& name,
               const QString& in, const QString& out)
{
    // The mock runs this text as Python and replies with `ret`. A method without an out signature
    // must return nothing, so it gets no code; one with an out signature answers True, which fits
    // a boolean "b" and not, say, a string.
    const QString code = out.isEmpty() ? QString() : QStringLiteral("ret = True");
    return FakeDesktop::mockCall(bus, service, path, QStringLiteral("AddMethod"), {iface, name, in, out, code})
               .type() == QDBusMessage::ReplyMessage;
}

// A bare python3-dbusmock object for a service the fake desktop does not carry; it inherits the
// runner's private bus addresses.
class BareMock {
public:
    // Blocks until the process has started and the name has been waited for on the system bus,
    // since a call made earlier would find no service. A failure at either step only shows in
    // isUp(), which the test has to check.
    BareMock(const QString& name, const QString& path, const QString& iface)
    {
        // Python's own errors go straight to the test's stderr, so a mock that does not come up
        // leaves its reason in the log.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                                             QStringLiteral("--system"), name, path, iface});
        m_up = m_process.waitForStarted(30000) && FakeDesktop::waitForName(Bus::system, name, true);
    }
    // Asks the mock to quit and kills it after ten seconds, so the bus name does not stay taken
    // beyond the test that owns the object.
    ~BareMock()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    bool isUp() const { return m_up; }

private:
    QProcess m_process;
    bool m_up = false;
};

const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

TEST(StandinBusCalls, SuspendAsksLogindWithoutInteraction)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    ASSERT_TRUE(BusCalls::suspend(FakeDesktop::connection(Bus::system)).ok());
    const QList<Call> calls = callsOf(Bus::system, FakeDesktop::logind, FakeDesktop::logindPath);
    ASSERT_FALSE(calls.isEmpty());
    // The last call is the one compared because the fake desktop's logind is shared, and its
    // record may begin with calls from before this test.
    EXPECT_EQ(calls.last().method, QStringLiteral("Suspend"));
    // Suspend's one argument is logind's `interactive` flag; false keeps it from asking the user
    // for authorization.
    EXPECT_EQ(calls.last().args, QVariantList{false});
}

TEST(StandinBusCalls, InhibitorsAreListedAndOnlyBlockingOnesPrinted)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    const QDBusConnection system = FakeDesktop::connection(Bus::system);
    // Takes a lock as any application would, from this process and on the same connection, which
    // is why the listing below is expected to show the test's own pid.
    const auto inhibit = [&](const char* what, const char* who, const char* why, const char* mode) {
        QDBusMessage m = QDBusMessage::createMethodCall(FakeDesktop::logind, FakeDesktop::logindPath, login1Manager,
                                                        QStringLiteral("Inhibit"));
        m.setArguments(
            {QString::fromUtf8(what), QString::fromUtf8(who), QString::fromUtf8(why), QString::fromUtf8(mode)});
        return system.call(m);
    };
    // The replies hold the lock descriptors: the locks last as long as they do.
    const QDBusMessage held = inhibit("idle", "Tavrel app", "PreventUserIdleSystemSleep", "block");
    const QDBusMessage delayed = inhibit("sleep", "Other", "tidy up", "delay");
    ASSERT_EQ(held.type(), QDBusMessage::ReplyMessage) << held.errorMessage().toStdString();

    const BusCalls::InhibitorList listed = BusCalls::listInhibitors(system);
    ASSERT_TRUE(listed.result.ok()) << listed.result.error.toStdString();
    // The listing carries both locks, the "delay" one included; leaving that one out is the work
    // of assertionsText, checked further down. Index 0 is the lock that was taken first.
    ASSERT_EQ(listed.locks.size(), 2);
    EXPECT_EQ(listed.locks[0].pid, uint(QCoreApplication::applicationPid()));

    // The kernel's short name for the process is the one expected in the text. The file ends with
    // a newline, hence the trimming.
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString name = QString::fromUtf8(comm.readAll()).trimmed();
    // The lock's `why` is printed as the assertion type and its `who` as the name. For pid 4321
    // with the short name abc the line is: pid 4321(abc): [idle] PreventUserIdleSystemSleep named:
    // "Tavrel app", after three spaces.
    const QString text = assertionsText(listed.locks, QStringLiteral("/proc"));
    EXPECT_TRUE(text.contains(QStringLiteral("   pid ") + QString::number(QCoreApplication::applicationPid()) +
                              QLatin1Char('(') + name +
                              QStringLiteral("): [idle] PreventUserIdleSystemSleep named: \"Tavrel app\"\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Other")));
}

TEST(StandinBusCalls, ReloadMakesSystemdReadUnitsThenSignalsLogind)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    const QDBusConnection system = FakeDesktop::connection(Bus::system);
    EXPECT_FALSE(BusCalls::reloadLogind(system).ok()); // nobody there: a failure, not a success

    const QString name = QStringLiteral("org.freedesktop.systemd1");
    const QString path = QStringLiteral("/org/freedesktop/systemd1");
    const QString iface = QStringLiteral("org.freedesktop.systemd1.Manager");
    // Must come after the failing call above, which needs the name to have no owner. The mock
    // lives until the end of the test.
    BareMock systemd(name, path, iface);
    ASSERT_TRUE(systemd.isUp());
    // The bare object knows neither method, so both are added before reloadLogind runs. Their
    // empty out signature makes them reply without a value.
    ASSERT_TRUE(addMethod(Bus::system, name, path, iface, QStringLiteral("Reload"), {}, {}));
    ASSERT_TRUE(addMethod(Bus::system, name, path, iface, QStringLiteral("KillUnit"), QStringLiteral("ssi"), {}));

    ASSERT_TRUE(BusCalls::reloadLogind(system).ok());
    const QList<Call> calls = callsOf(Bus::system, name, path);
    // This mock was started for this test alone, so an exact count is possible: one Reload, then
    // one KillUnit. The order matters because systemd has to read the changed units before logind
    // is told to look again.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].method, QStringLiteral("Reload"));
    EXPECT_EQ(calls[1].method, QStringLiteral("KillUnit"));
    // The parentheses keep the preprocessor from splitting the braced list at its commas. The 1 is
    // the signal number, SIGHUP.
    EXPECT_EQ(calls[1].args, (QVariantList{QStringLiteral("systemd-logind.service"), QStringLiteral("main"), 1}));
}

TEST(StandinBusCalls, LidComesFromUPowerOnlyWhenItHasOne)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    const QDBusConnection system = FakeDesktop::connection(Bus::system);
    // UPower's bus name and its interface are the same string, so one constant is passed in both
    // places.
    const auto set = [](const char* property, bool value) {
        return FakeDesktop::setProperty(Bus::system, FakeDesktop::upower, FakeDesktop::upowerPath, FakeDesktop::upower,
                                        QString::fromLatin1(property), value);
    };
    ASSERT_TRUE(set("LidIsPresent", true));
    ASSERT_TRUE(set("LidIsClosed", true));
    EXPECT_EQ(BusCalls::upowerLidClosed(system), std::optional<bool>(true));
    ASSERT_TRUE(set("LidIsClosed", false));
    EXPECT_EQ(BusCalls::upowerLidClosed(system), std::optional<bool>(false));
    // LidIsClosed is still false from the step before, so the change from false to nullopt comes
    // from LidIsPresent alone.
    ASSERT_TRUE(set("LidIsPresent", false));
    EXPECT_EQ(BusCalls::upowerLidClosed(system), std::nullopt);
}

TEST(StandinBusCalls, LogindAnswersOnlyForAClosedLid)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    const QDBusConnection system = FakeDesktop::connection(Bus::system);
    const auto setLid = [](bool closed) {
        return FakeDesktop::setProperty(Bus::system, FakeDesktop::logind, FakeDesktop::logindPath, login1Manager,
                                        QStringLiteral("LidClosed"), closed);
    };
    ASSERT_TRUE(setLid(true));
    EXPECT_EQ(BusCalls::logindLidClosed(system), std::optional<bool>(true));
    // One boolean cannot tell an open lid from a machine without a lid, so false gives no answer
    // here, where upowerLidClosed, knowing that a lid is present, returns false.
    ASSERT_TRUE(setLid(false));
    EXPECT_EQ(BusCalls::logindLidClosed(system), std::nullopt);
}

TEST(StandinBusCalls, ScreenSaverIsActivated)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    const QDBusConnection session = FakeDesktop::connection(Bus::session);
    // The signature "b" in and "b" out matches the boolean that addMethod's code returns.
    ASSERT_TRUE(addMethod(Bus::session, FakeDesktop::screenSaver, FakeDesktop::screenSaverPath,
                          QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("SetActive"),
                          QStringLiteral("b"), QStringLiteral("b")));
    ASSERT_TRUE(BusCalls::activateScreenSaver(session).ok());
    const QList<Call> calls = callsOf(Bus::session, FakeDesktop::screenSaver, FakeDesktop::screenSaverPath);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last().method, QStringLiteral("SetActive"));
    EXPECT_EQ(calls.last().args, QVariantList{true});

    // Comes last, since the record can no longer be read once the service is gone. With nobody to
    // answer, the call has to report a failure.
    ASSERT_TRUE(FakeDesktop::stopService(Bus::session, FakeDesktop::screenSaver));
    EXPECT_FALSE(BusCalls::activateScreenSaver(session).ok());
}
