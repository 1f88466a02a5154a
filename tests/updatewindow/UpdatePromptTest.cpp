/*
 * Checks how a found version turns into a window, a silent preparation or nothing. The first tests
 * need no home folder and cover comparing versions, joining sentences and decoding a feed. The
 * fixtures then give UpdatePrompt services that merely collect what it asks for, in m_shown and
 * m_prepared. offer answers at once whether the version is offered and reads the feed afterwards,
 * so tests wait for these lists; checkNow reports its outcome through a window request. Skipped
 * versions and the automatic setting live in the user defaults, which UpdateRecords and the prompt
 * share, so they have to be reset between cases.
 */
#include "updatewindow/UpdatePrompt.h"

#include "UpdateTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/TestEnv.h"
#include "update/UpdateInstaller.h"
#include "update/Website.h"
#include "updatewindow/UpdateWindow.h"

#include <QDir>
#include <QFile>

namespace {

using Kind = UpdateModel::Phase::Kind;
using Feed = UpdateFeed::Feed;

TEST(UpdatePromptVersionTest, ComparesSignedWholePiecesAndCountsTheRestAsZero)
{
    // A piece may carry a sign: 1.-1 is below 1, and 1.+2 is above 1.1. The largest signed 64-bit
    // number still compares exactly with the one below it, while a longer number does not overflow
    // into something newer than 1.0.
    const struct {
        const char* a;
        const char* b;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"2", "1.99", true},
        {"1.2.1", "1.2", true},
        {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},
        {"1.22", "1.22", false},
        {"", "0", false},
        {"0", "", false},
        {"1..2", "1.2", false},
        {".1.2.", "1.2", false},
        {"1.3", "1.3a", true},
        {"1.3a", "1.0", false},
        {"1.0", "1.3a", false},
        {"3-beta", "0", false},
        {" 1.23", "1.22", false},
        {"1.-1", "1", false},
        {"1", "1.-1", true},
        {"1.+2", "1.1", true},
        {"+", "0", false},
        {"1.99999999999999999999", "1.0", false},
        {"1.9223372036854775807", "1.9223372036854775806", true},
        {"１.5", "0.5", false}, // only ASCII digits count
    };
    for (const auto& c : cases) {
        // The name of the pair is put into the failure message, as the line number is the same for
        // all rows.
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(UpdateVersion::isNewer(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.newer);
    }
}

TEST(UpdatePromptJoinTest, JoinsSentences)
{
    // A first sentence ending in a full-width mark is joined without a space, while an ASCII full
    // stop or no mark at all gets one. An empty first part gives the second alone; an empty second
    // part leaves the space, so A becomes A followed by a space.
    const struct {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {
        {"", "B", "B"},       {"A。", "B", "A。B"}, {"A．", "B", "A．B"}, {"A！", "B", "A！B"},
        {"A？", "B", "A？B"}, {"A.", "B", "A. B"},  {"A", "", "A "},      {"A", "B", "A B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateTexts::join(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), QString::fromUtf8(c.joined));
}

TEST(UpdatePromptFeedTest, DecodesResolvesAndRefuses)
{
    // Relative entries are resolved against this address: update.zip lands beside version.json,
    // /dl/u.zip starts at the root of the host, and ./ is the feed's folder.
    const QUrl base(QStringLiteral("https://hedmarsk.jp/apps/tavrel/version.json"));
    // Takes the place of a page address that may not be opened, so the user still has somewhere to
    // go. An archive or notes address of that kind is just dropped.
    const QUrl website = Website::url(QStringLiteral("/apps/tavrel/"));
    // No feed means that the whole text is refused. That happens without a version, with an entry
    // of the wrong type, such as the number 5 for the archive, and with text that is not a JSON
    // object. Null and unknown entries do no harm.
    const struct {
        const char* json;
        std::optional<Feed> feed;
    } cases[] = {
        {R"({"version":"1.30"})", Feed{"1.30", {}, {}, {}}},
        {R"({"version":"1.30","zip":"update.zip","notes":"notes.md","url":"./"})",
         Feed{"1.30", QUrl("https://hedmarsk.jp/apps/tavrel/"), QUrl("https://hedmarsk.jp/apps/tavrel/update.zip"),
              QUrl("https://hedmarsk.jp/apps/tavrel/notes.md")}},
        {R"({"version":"1.30","zip":"/dl/u.zip","url":"https://other.example/p"})",
         Feed{"1.30", QUrl("https://other.example/p"), QUrl("https://hedmarsk.jp/dl/u.zip"), {}}},
        {R"({"version":"1.30","url":null,"zip":"","notes":null,"extra":5})", Feed{"1.30", {}, {}, {}}},
        {R"({"version":"1.30","url":"http://evil.example/x","zip":"file:///etc/passwd","notes":"ftp://x/n"})",
         Feed{"1.30", website, {}, {}}},
        {R"j({"version":"1.30","url":"javascript:alert(1)"})j", Feed{"1.30", website, {}, {}}},
        {R"({"version":1.3})", std::nullopt},
        {R"({"url":"x"})", std::nullopt},
        {R"({"version":"1.3","zip":5})", std::nullopt},
        {R"({"version":"1.3","notes":["a"]})", std::nullopt},
        {R"(["1.3"])", std::nullopt},
        {"<html>1.30</html>", std::nullopt},
        {"", std::nullopt},
        {"{\"version\":\"1.\x01"
         "30\"}",
         std::nullopt}, // a raw control character in a string
        {"{\"version\":\"1.30\",\"url\":\"https://hedmarsk.jp/a\nb\"}", std::nullopt},
        {R"({"version":"1.30\u0001"})", Feed{"1.30\x01", {}, {}, {}}}, // escaped, it is a character
        {"{\"version\":\"1.30\",\r\n\t\"x\":\"a\\\"b\"}", Feed{"1.30", {}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(UpdateFeed::decode(QByteArray(c.json), base), c.feed);
    }
}

// Runs the prompt against a temporary home, with the window and the preparation replaced by lists.
class UpdatePromptTest : public UpdateDefaultsTest {
protected:
    void SetUp() override
    {
        UpdateDefaultsTest::SetUp();
        // The two filled services take over showing the window and preparing an installation; the
        // empty ones are not needed here.
        m_prompt = std::make_unique<UpdatePrompt>(
            UpdatePrompt::Services{{},
                                   [this](const UpdateWindow::Request& r) { m_shown << r; },
                                   [this](const Feed& feed, const QString&) { m_prepared << feed; },
                                   {}});
        qputenv("UPDATE_PROMPT_TEST_ALLOW_ANYWHERE", "1");
    }
    void TearDown() override
    {
        // The prompt goes first, because its services write into this fixture's lists and an
        // answer may still be on its way.
        m_prompt.reset();
        // Includes variables that just some of the tests set, so that none of them reaches the
        // next test.
        for (const char* name : {"UPDATE_PROMPT_TEST_ALLOW_ANYWHERE", "UPDATE_PROMPT_TEST_FEED",
                                 "UPDATE_PROMPT_TEST_RESET", "UPDATE_PROMPT_SNAPSHOT"})
            qunsetenv(name);
        UpdateDefaultsTest::TearDown();
    }

    // Waits until the window was asked for once more.
    bool shownOnce()
    {
        // Returns at once if a request is already there, so a test that loops has to clear m_shown
        // before each round.
        return TestEnv::waitUntil([this] { return !m_shown.isEmpty(); });
    }

    std::unique_ptr<UpdatePrompt> m_prompt;
    QList<UpdateWindow::Request> m_shown;
    QList<Feed> m_prepared;
};

TEST_F(UpdatePromptTest, SkipAutoInstallAndClearRecords)
{
    EXPECT_FALSE(UpdateRecords::isSkipped(QStringLiteral("1.30")));
    UpdateRecords::skip(QStringLiteral("1.30"));
    EXPECT_TRUE(UpdateRecords::isSkipped(QStringLiteral("1.30")));
    // A skip covers the named version and those before it: skipping 1.30 silences 1.29 but not
    // 1.31.
    EXPECT_TRUE(UpdateRecords::isSkipped(QStringLiteral("1.29")));
    EXPECT_FALSE(UpdateRecords::isSkipped(QStringLiteral("1.31")));
    EXPECT_FALSE(UpdateRecords::autoInstall());
    UpdateRecords::setAutoInstall(true);
    EXPECT_TRUE(UpdateRecords::autoInstall());
    // Written directly, as a record that clearRecords must remove although nothing here sets it
    // through UpdateRecords.
    defaults()->setValue(QStringLiteral("updatePrompt.snoozedVersion"), QStringLiteral("1.0"));
    defaults()->setValue(QStringLiteral("updatePrompt.lastLaunchedVersion"), QStringLiteral("1.22"));

    UpdateRecords::clearRecords();
    EXPECT_FALSE(UpdateRecords::isSkipped(QStringLiteral("1.30")));
    EXPECT_FALSE(UpdateRecords::autoInstall());
    EXPECT_FALSE(defaults()->contains(QStringLiteral("updatePrompt.snoozedVersion")));
    // The last launched version survives the clearing. The next launch compares with it to decide
    // whether an update is announced.
    EXPECT_EQ(defaults()->value(QStringLiteral("updatePrompt.lastLaunchedVersion")), QStringLiteral("1.22"));
}

TEST_F(UpdatePromptTest, FallbackIsTheFeedsFolder)
{
    EXPECT_EQ(UpdatePage::fallbackURL(std::nullopt), std::nullopt);
    // The last part of the path is cut off and the closing slash stays.
    EXPECT_EQ(UpdatePage::fallbackURL(UpdateFeed::Source::remote(QUrl("https://h.example/apps/tavrel/version.json"))),
              QUrl("https://h.example/apps/tavrel/"));
}

TEST_F(UpdatePromptTest, NewestZipIsTheLastModifiedArchive)
{
    const QString folder = home() + QStringLiteral("/feed");
    // The folder does not exist yet at this point, and that gives no archive instead of an error.
    EXPECT_EQ(UpdatePage::newestZip(QUrl::fromLocalFile(folder)), std::nullopt);
    writeFile(folder + QStringLiteral("/old.zip"), "a");
    writeFile(folder + QStringLiteral("/.hidden.zip"), "b");
    writeFile(folder + QStringLiteral("/newest.ZIP"), "c");
    writeFile(folder + QStringLiteral("/newer.zip.txt"), "d");
    // Taken once, so that the ages set below differ by exactly the given seconds.
    const QDateTime now = QDateTime::currentDateTime();
    const auto touch = [&](const char* name, int secondsAgo) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        // The file must be open for its time to be set. This mode keeps its content.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    };
    touch("old.zip", 100);
    touch(".hidden.zip", 10);
    touch("newest.ZIP", 1);
    touch("newer.zip.txt", 1);
    // Both files of one second ago are passed over: newest.ZIP for its upper-case ending and
    // newer.zip.txt for its last one. Of the other two, ten seconds beats a hundred, and a leading
    // dot is no obstacle.
    EXPECT_EQ(UpdatePage::newestZip(QUrl::fromLocalFile(folder)), QUrl::fromLocalFile(folder + "/.hidden.zip"));
}

TEST_F(UpdatePromptTest, JapaneseTextsComeFromLocalize)
{
    // Without a lookup function the Japanese text is its own translation.
    EXPECT_EQ(UpdateTexts().L(QStringLiteral("接続できませんでした")), QStringLiteral("接続できませんでした"));
    const UpdateTexts texts([](const QString& key) { return QStringLiteral("«") + key + QStringLiteral("»"); });
    EXPECT_EQ(texts.L(QStringLiteral("OK")), QStringLiteral("«OK»"));
    // The places are filled from left to right in the order of the list.
    EXPECT_EQ(UpdateTexts::format(QStringLiteral("%@はバージョン %@ になりました。"), {"A", "1.3"}),
              QStringLiteral("Aはバージョン 1.3 になりました。"));
}

TEST_F(UpdatePromptTest, OpenPageOpensOnlyWhatMayBeOpened)
{
    QList<QUrl> opened;
    const UpdateUrls::Opener opener = [&](const QUrl& url) { opened << url; };
    // Opens nothing, which is why five calls leave four addresses.
    UpdatePage::open(opener, std::nullopt);
    UpdatePage::open(opener, QUrl("https://h.example/p"));
    // A plain http page is not opened, and neither is the local folder on the next line; the
    // website is opened for both.
    UpdatePage::open(opener, QUrl("http://h.example/p"));
    UpdatePage::open(opener, QUrl("file:///etc/"));
    // From here on a local folder may be opened itself. It arrives without its closing slash.
    setEnv({{"TAVREL_TEST_NO_ADMIN", "1"}});
    const QString folder = home() + QStringLiteral("/feed");
    writeFile(folder + QStringLiteral("/u.zip"), "z");
    UpdatePage::open(opener, QUrl::fromLocalFile(folder + QStringLiteral("/")));
    const QUrl website = Website::url(QStringLiteral("/apps/tavrel/"));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://h.example/p"), website, website, QUrl::fromLocalFile(folder)}));
}

// The daily check found `latest`; the feed beside its page is served by a test file.
class OfferTest : public UpdatePromptTest {
protected:
    // The closing slash makes this a folder, so version.json is looked for inside it and not
    // beside it.
    QUrl page() const { return QUrl::fromLocalFile(home() + QStringLiteral("/site/")); }
    void serveFeed(const QByteArray& json)
    {
        writeFile(home() + QStringLiteral("/site/version.json"), json);
        // The prompt reads its feed from this address, which keeps the test off the network.
        qputenv("UPDATE_PROMPT_TEST_FEED",
                QUrl::fromLocalFile(home() + QStringLiteral("/site/version.json")).toEncoded());
    }
    QUrl site(const char* name) const
    {
        return QUrl::fromLocalFile(home() + QStringLiteral("/site/") + QLatin1String(name));
    }
};

TEST_F(OfferTest, DecisionTable)
{
    // Preparing without a window takes all of these together: the automatic setting, a replaceable
    // copy, and a feed for the same version that has an archive. Take one away and the window
    // opens instead. A skip of 1.30 or later ends the matter before that.
    const struct {
        const char* name;
        const char* skipped;
        bool autoInstall;
        bool replaceable;
        QByteArray feed;
        bool offered;
        bool window;
        bool prepared;
        bool withZip;
    } cases[] = {
        {"newer, no skip", nullptr, false, true, R"({"version":"1.30","zip":"u.zip"})", true, true, false, true},
        {"skipped equal", "1.30", false, true, R"({"version":"1.30"})", false, false, false, false},
        {"skipped older", "1.29", false, true, R"({"version":"1.30"})", true, true, false, false},
        {"auto, no zip", nullptr, true, true, R"({"version":"1.30"})", true, true, false, false},
        {"auto, zip, fixed place", nullptr, true, false, R"({"version":"1.30","zip":"u.zip"})", true, true, false,
         true},
        {"auto, zip, replaceable", nullptr, true, true, R"({"version":"1.30","zip":"u.zip"})", true, false, true, true},
        {"feed of another version", nullptr, true, true, R"({"version":"1.31","zip":"u.zip"})", true, true, false,
         false},
        {"feed unreadable", nullptr, false, true, "junk", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_shown.clear();
        m_prepared.clear();
        // The records outlast a round, so a skip from one row would otherwise silence the next.
        UpdateRecords::clearRecords();
        if (c.skipped)
            UpdateRecords::skip(QLatin1String(c.skipped));
        UpdateRecords::setAutoInstall(c.autoInstall);
        if (c.replaceable)
            qputenv("UPDATE_PROMPT_TEST_ALLOW_ANYWHERE", "1");
        else
            qunsetenv("UPDATE_PROMPT_TEST_ALLOW_ANYWHERE");
        // Without the switch the place of the bundle decides, and a path that does not exist
        // cannot be replaced.
        AppBundle::setPathForTesting(c.replaceable ? QStringLiteral(TAVREL_TEST_BUNDLE)
                                                   : QStringLiteral("/nonexistent/T.app"));
        serveFeed(c.feed);

        // Answered before the feed has been read, so even an unreadable feed does not take the
        // offer back.
        EXPECT_EQ(m_prompt->offer("Tavrel", "1.22", "1.30", page()), c.offered);
        if (c.window) {
            // Leaves the test when nothing comes, since the list must have an entry for first().
            ASSERT_TRUE(shownOnce());
            const UpdateWindow::Request& shown = m_shown.first();
            EXPECT_EQ(shown.feed.version, QStringLiteral("1.30"));
            // The feed for 1.31 has an archive, but it belongs to another version than the offered
            // 1.30 and must not be installed under that name.
            EXPECT_EQ(shown.feed.zip.isEmpty(), !c.withZip);
            EXPECT_EQ(shown.phase.kind, Kind::offer);
            EXPECT_EQ(shown.source, UpdateFeed::Source::remote(site("version.json")));
        }
        if (c.prepared) {
            ASSERT_TRUE(TestEnv::waitUntil([this] { return !m_prepared.isEmpty(); }));
            EXPECT_EQ(m_prepared.first().zip, site("u.zip"));
        }
        // The fetched feed ends in one of the two or in neither; nothing else is on its way.
        EXPECT_EQ(m_shown.size(), c.window ? 1 : 0);
        EXPECT_EQ(m_prepared.size(), c.prepared ? 1 : 0);
    }
    AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
}

TEST_F(OfferTest, OlderOrEqualIsDroppedAndWithoutAPageTheWindowOpensAtOnce)
{
    EXPECT_FALSE(m_prompt->offer("Tavrel", "1.22", "1.22", page()));
    // Pieces decide here too: 1.21.9 is older than 1.22 although it has more of them.
    EXPECT_FALSE(m_prompt->offer("Tavrel", "1.22", "1.21.9", page()));
    EXPECT_TRUE(m_prompt->offer("Tavrel", "1.22", "1.30", QUrl()));
    // With no page there is no feed to fetch, so the request is made inside the call and needs no
    // waiting. It carries no source either.
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_EQ(m_shown.first(), (UpdateWindow::Request{"Tavrel", "1.22", Feed{"1.30", {}, {}, {}}, std::nullopt,
                                                      UpdateModel::Phase::of(Kind::offer)}));

    UpdateRecords::skip(QStringLiteral("1.30"));
    // This switch forgets the records first, so the skipped 1.30 is offered and its skip is gone
    // afterwards.
    qputenv("UPDATE_PROMPT_TEST_RESET", "1");
    EXPECT_TRUE(m_prompt->offer("Tavrel", "1.22", "1.30", QUrl()));
    EXPECT_FALSE(UpdateRecords::isSkipped(QStringLiteral("1.30")));
}

TEST_F(OfferTest, ManualCheckOutcomes)
{
    LoopbackServer server;
    server.serve("/ok/version.json", 200, R"({"version":"1.30","zip":"u.zip"})");
    server.serve("/old/version.json", 200, R"({"version":"1.2"})");
    server.serve("/gone/version.json", 410, "gone");
    server.serve("/broken/version.json", 500, "oops");
    server.serve("/html/version.json", 200, "<html></html>");
    // The test server speaks plain http, which is refused without this variable.
    setEnv({{"TAVREL_TEST_NO_ADMIN", "1"}});
    // Covers 1.30 as well, yet the first row expects an offer: a check the user asks for does not
    // heed skipped versions.
    UpdateRecords::skip(QStringLiteral("1.40"));
    // A readable feed passes on its own version, even an older one. Otherwise the window is given
    // the running 1.22. The statuses 404 and 410 mean that nothing is published, while a server
    // error or an unreadable answer is a failed check.
    const struct {
        const char* path;
        Kind kind;
        const char* version;
        const char* page;
    } cases[] = {
        {"/ok/version.json", Kind::offer, "1.30", nullptr},
        {"/old/version.json", Kind::upToDate, "1.2", nullptr},
        {"/missing/version.json", Kind::notPublished, "1.22", "/missing/"},
        {"/gone/version.json", Kind::notPublished, "1.22", "/gone/"},
        {"/broken/version.json", Kind::checkFailed, "1.22", "/broken/"},
        {"/html/version.json", Kind::checkFailed, "1.22", "/html/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        m_shown.clear();
        const UpdateFeed::Source source = UpdateFeed::Source::remote(QUrl(server.url(QLatin1String(c.path))));
        m_prompt->checkNow("Tavrel", "1.22", source);
        ASSERT_TRUE(shownOnce());
        const UpdateWindow::Request& shown = m_shown.first();
        EXPECT_EQ(shown.phase.kind, c.kind);
        EXPECT_EQ(shown.feed.version, QLatin1String(c.version));
        EXPECT_EQ(shown.source, source);
        // Without a usable feed the page is the folder the feed would have been in, so the window
        // still has something to open.
        if (c.page) {
            EXPECT_EQ(shown.feed, (Feed{"1.22", QUrl(server.url(QLatin1String(c.page))), {}, {}}));
        }
    }
    EXPECT_TRUE(TestEnv::logLines().contains(QStringLiteral("UpdatePrompt: 応答 500")));

    m_shown.clear();
    // The variable wins over the source passed in: the server would offer 1.30, but the missing
    // local file counts as not published.
    qputenv("UPDATE_PROMPT_TEST_FEED", QUrl::fromLocalFile(home() + QStringLiteral("/none/version.json")).toEncoded());
    m_prompt->checkNow("Tavrel", "1.22", UpdateFeed::Source::remote(QUrl(server.url("/ok/version.json"))));
    ASSERT_TRUE(shownOnce());
    EXPECT_EQ(m_shown.first().phase.kind, Kind::notPublished);
}

TEST_F(OfferTest, NoHttpFeedOutsideTheTestMode)
{
    LoopbackServer server;
    server.serve("/version.json", 200, R"({"version":"1.30"})");
    // The address would answer with a newer version, so the failure can come only from its being
    // plain http.
    m_prompt->checkNow("Tavrel", "1.22", UpdateFeed::Source::remote(QUrl(server.url("/version.json"))));
    ASSERT_TRUE(shownOnce());
    EXPECT_EQ(m_shown.first().phase.kind, Kind::checkFailed);
    // The refusal comes before the network is touched, not after an answer.
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
