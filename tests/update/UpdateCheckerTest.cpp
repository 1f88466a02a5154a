/*
 * Checks how UpdateChecker picks its feed address, turns answers into states and times its checks,
 * all without a network. A test hands it a fetch function that notes the address asked and calls
 * back with a prepared result, usually at once. The checker takes the result in only when the
 * event loop runs, so a test starts a check or switches the checker on, then waits before it
 * compares. Tests of the rhythm build their own checkers with a first interval of 20 or 30
 * milliseconds; the tests of single checks use the fixture's, whose fetch must be set before
 * check() is called.
 */
#include "update/UpdateChecker.h"

#include "model/AppInfo.h"
#include "support/TestEnv.h"
#include "update/Website.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

using State = UpdateChecker::State;

class UpdateCheckerTest : public TempHomeTest {
protected:
    // A feed that answers at once with `result` and counts its fetches in `fetched`.
    static UpdateChecker::Fetch answering(const UpdateChecker::FeedResult& result, QList<QUrl>& fetched)
    {
        // The result is copied into the function, but the list is held by reference and has to
        // live as long as checks can run.
        return [&fetched, result](const QUrl& feed, std::function<void(const UpdateChecker::FeedResult&)> done) {
            fetched << feed;
            done(result);
        };
    }
    void answerWith(const UpdateChecker::FeedResult& result) { m_checker.setFetch(answering(result, m_fetched)); }

    UpdateChecker m_checker;
    QList<QUrl> m_fetched;
};

// The test address needs the test mode, which either variable turns on: TAVREL_TEST_NO_ADMIN with
// exactly 1 (true is not enough) or TAVREL_SELFTEST with a path. Even then an address without a
// scheme, with ftp or without a host falls back to the website, while a file address needs no
// host.
TEST_F(UpdateCheckerTest, SourceIsTheWebsiteUnlessTheTestModeGivesAUsableAddress)
{
    const QUrl website(QStringLiteral("https://") + Website::host() + QStringLiteral("/apps/tavrel/version.json"));
    const QString test = QStringLiteral("http://127.0.0.1:9/feed.json");
    const struct {
        Environment env;
        QUrl expected;
    } cases[] = {
        {{}, website},
        {{{"TAVREL_TEST_NO_ADMIN", "1"}, {"TAVREL_TEST_UPDATE_URL", test}}, QUrl(test)},
        {{{"TAVREL_SELFTEST", "/tmp/report"}, {"TAVREL_TEST_UPDATE_URL", test}}, QUrl(test)},
        {{{"TAVREL_TEST_UPDATE_URL", test}}, website},
        {{{"TAVREL_TEST_NO_ADMIN", "true"}, {"TAVREL_TEST_UPDATE_URL", test}}, website},
        {{{"TAVREL_TEST_NO_ADMIN", "1"}, {"TAVREL_TEST_UPDATE_URL", "not a url"}}, website},
        {{{"TAVREL_TEST_NO_ADMIN", "1"}, {"TAVREL_TEST_UPDATE_URL", "ftp://host/feed"}}, website},
        {{{"TAVREL_TEST_NO_ADMIN", "1"}, {"TAVREL_TEST_UPDATE_URL", "http://"}}, website},
        {{{"TAVREL_TEST_NO_ADMIN", "1"}, {"TAVREL_TEST_UPDATE_URL", "file:///tmp/v.json"}}, QUrl("file:///tmp/v.json")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.value(QStringLiteral("TAVREL_TEST_UPDATE_URL")).toStdString());
        setEnv(c.env);
        EXPECT_EQ(UpdateChecker::source(), c.expected);
    }
}

TEST_F(UpdateCheckerTest, OneSharedChecker)
{
    EXPECT_EQ(&UpdateChecker::shared(), &UpdateChecker::shared());
    // Asking for the shared checker starts no check by itself.
    EXPECT_EQ(UpdateChecker::shared().state(), State::idle());
}

TEST_F(UpdateCheckerTest, FeedDecidesTheState)
{
    const QUrl page(QStringLiteral("https://example.invalid/new"));
    answerWith(UpdateChecker::Available{QStringLiteral("99.0"), page});
    QSignalSpy changed(&m_checker, &UpdateChecker::stateChanged);
    m_checker.check(false);
    // The fetch has already called back by now, yet the state holds until the event loop delivers
    // the answer.
    EXPECT_EQ(m_checker.state().kind, State::Kind::Checking);
    ASSERT_TRUE(TestEnv::waitUntil([this] { return m_checker.state().kind != State::Kind::Checking; }));
    EXPECT_EQ(m_checker.state(), State::available(QStringLiteral("99.0"), page));
    EXPECT_EQ(m_checker.availableVersion(), (UpdateChecker::Available{QStringLiteral("99.0"), page}));
    // One change to Checking and one to the result.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(m_fetched, QList<QUrl>{UpdateChecker::source()});

    // The running version is not newer than itself, so the page in this feed is dropped and no
    // version is available.
    answerWith(UpdateChecker::Available{AppInfo::version(), page});
    const QDateTime before = QDateTime::currentDateTime();
    m_checker.check(false);
    ASSERT_TRUE(TestEnv::waitUntil([this] { return m_checker.state().kind == State::Kind::UpToDate; }));
    EXPECT_GE(m_checker.state().checkedAt, before.addSecs(-1));
    EXPECT_FALSE(m_checker.availableVersion());

    // A plain string as the result means failure, and its text reaches the state unchanged. The
    // failure also leaves no available version behind.
    answerWith(QStringLiteral("timed out"));
    m_checker.check(true);
    ASSERT_TRUE(TestEnv::waitUntil([this] { return m_checker.state().kind == State::Kind::Failed; }));
    EXPECT_EQ(m_checker.state(), State::failed(QStringLiteral("timed out")));
    EXPECT_FALSE(m_checker.availableVersion());
}

TEST_F(UpdateCheckerTest, CheckWhileCheckingIsIgnoredAndAnswersComeBackToTheMainThread)
{
    // Keeps the callback instead of calling it, which holds the first check open for as long as
    // the test needs.
    std::function<void(const UpdateChecker::FeedResult&)> pending;
    int fetches = 0;
    m_checker.setFetch([&](const QUrl&, std::function<void(const UpdateChecker::FeedResult&)> done) {
        ++fetches;
        pending = std::move(done);
    });
    m_checker.check(false);
    m_checker.check(true);
    EXPECT_EQ(fetches, 1);

    // The main thread is blocked in join() while the worker calls back, so the callback must queue
    // its answer and return; waiting for the main thread would hang here. The state changes only
    // in the wait below.
    std::thread worker([&pending] { pending(QStringLiteral("offline")); });
    worker.join();
    ASSERT_TRUE(TestEnv::waitUntil([this] { return m_checker.state().kind == State::Kind::Failed; }));
    m_checker.check(true);
    EXPECT_EQ(fetches, 2);
}

TEST_F(UpdateCheckerTest, EnabledChecksSoonThenRepeatedly)
{
    UpdateChecker checker({answering(QStringLiteral("offline"), m_fetched), {}, {}, 20, 60, {}});
    checker.setEnabled(true);
    // The first interval gives a single fetch, so reaching three proves that the repeat runs, and
    // that failed answers do not stop it.
    ASSERT_TRUE(TestEnv::waitUntil([this] { return m_fetched.size() >= 3; }));

    checker.setEnabled(false);
    // No events run between the switch-off and this count, so a later fetch could only come from a
    // timer still running.
    const qsizetype seen = m_fetched.size();
    // A second checker of the same rhythm, switched on now, checks three times meanwhile.
    QList<QUrl> later;
    UpdateChecker second({answering(QStringLiteral("offline"), later), {}, {}, 20, 60, {}});
    second.setEnabled(true);
    ASSERT_TRUE(TestEnv::waitUntil([&later] { return later.size() >= 3; }));
    EXPECT_EQ(m_fetched.size(), seen);
}

// No test run reaches the website by itself: in the test mode the daily check asks only a test feed.
TEST_F(UpdateCheckerTest, TheTestModeChecksByItselfOnlyATestFeed)
{
    const QUrl website(QStringLiteral("https://") + Website::host() + QStringLiteral("/apps/tavrel/version.json"));
    const QString test = QStringLiteral("http://127.0.0.1:9/feed.json");
    const struct {
        const char* name;
        Environment env;
        const char* promptFeed; // the update window's test feed, read from the process environment
        QList<QUrl> fetched;
    } cases[] = {
        {"normal mode", {}, nullptr, {website}},
        {"test feed", {{"TAVREL_TEST_NO_ADMIN", "1"}, {"TAVREL_TEST_UPDATE_URL", test}}, nullptr, {QUrl(test)}},
        {"test mode", {{"TAVREL_TEST_NO_ADMIN", "1"}}, nullptr, {}},
        {"unusable test feed", {{"TAVREL_TEST_NO_ADMIN", "1"}, {"TAVREL_TEST_UPDATE_URL", "not a url"}}, nullptr, {}},
        {"self-test", {{"TAVREL_SELFTEST", "/tmp/report"}}, nullptr, {}},
        {"update window's feed", {}, "file:///tmp/v.json", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setEnv(c.env);
        // This variable goes into the process environment itself, so it is set or removed for
        // every row; otherwise a value would carry over to the next.
        if (c.promptFeed)
            qputenv("UPDATE_PROMPT_TEST_FEED", c.promptFeed);
        else
            qunsetenv("UPDATE_PROMPT_TEST_FEED");
        QList<QUrl> fetched;
        UpdateChecker checker({answering(QStringLiteral("offline"), fetched), {}, {}, 20, 3600 * 1000, {}});
        checker.setEnabled(true);
        // A timer of the first check's length started after the switch-on runs out after that check.
        bool passed = false;
        QTimer::singleShot(20, Qt::PreciseTimer, &checker, [&passed] { passed = true; });
        // Where nothing may be asked the state never leaves idle, so the wait cannot be for a
        // failure. It waits for the timer and for any check under way to end.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return passed && checker.state().kind != State::Kind::Checking; }));
        EXPECT_EQ(fetched, c.fetched);
    }
    // The process environment outlives this test, so later tests would still see the variable.
    qunsetenv("UPDATE_PROMPT_TEST_FEED");
}

TEST_F(UpdateCheckerTest, OnlyTheLatestSwitchOnChecksFirst)
{
    // The repeat is an hour away, so a second fetch could only come from a first-check timer left
    // by an earlier switch-on.
    UpdateChecker checker({answering(QStringLiteral("offline"), m_fetched), {}, {}, 30, 3600 * 1000, {}});
    checker.setEnabled(true);
    checker.setEnabled(false);
    checker.setEnabled(true);
    checker.setEnabled(true);
    // A timer of the same length started after the last switch-on runs out after every first check.
    bool passed = false;
    QTimer::singleShot(30, Qt::PreciseTimer, &checker, [&passed] { passed = true; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return passed && checker.state().kind == State::Kind::Failed; }));
    EXPECT_EQ(m_fetched.size(), 1);
}

TEST_F(UpdateCheckerTest, OpenPageShowsTheNewVersionElseTheProductPage)
{
    QList<QUrl> opened;
    // Collects the addresses instead of opening a browser.
    m_checker.setUrlOpener([&opened](const QUrl& url) { opened << url; });
    const QUrl product(QStringLiteral("https://") + Website::host() + QStringLiteral("/apps/tavrel/"));

    // No check has run yet, so there is no new version and the product page opens.
    m_checker.openPage();
    const QUrl page(QStringLiteral("https://example.invalid/v99"));
    answerWith(UpdateChecker::Available{QStringLiteral("99.0"), page});
    m_checker.check(false);
    ASSERT_TRUE(TestEnv::waitUntil([this] { return m_checker.availableVersion().has_value(); }));
    m_checker.openPage();
    EXPECT_EQ(opened, (QList<QUrl>{product, page}));
}

} // namespace
