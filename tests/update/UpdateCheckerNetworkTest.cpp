// The daily check against feeds served by the test itself on this machine.
#include "update/UpdateChecker.h"

#include "UpdateTestSupport.h"
#include "model/AppInfo.h"
#include "support/LoopbackServer.h"
#include "update/UpdateNetwork.h"
#include "updatewindow/UpdateWindow.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

using State = UpdateChecker::State;
using Kind = State::Kind;

// Only the version decides whether a feed is readable. A url that is absent, null, empty, relative
// or plain http to another host still gives an offer, with the product page in its place. A url of
// another type, such as 5, rejects the whole feed, as does a missing or numeric version.
TEST(UpdateCheckerFeedTest, ReadsVersionAndPage)
{
    const QUrl page = UpdateChecker::pageURL();
    const struct {
        const char* json;
        // Empty when the feed must be rejected as a whole rather than read in part.
        std::optional<UpdateChecker::Available> feed;
    } cases[] = {
        {R"({"version":"1.30"})", UpdateChecker::Available{"1.30", page}},
        {R"({"version":"1.30","url":"","zip":7})", UpdateChecker::Available{"1.30", page}},
        {R"({"version":"1.30","url":null})", UpdateChecker::Available{"1.30", page}},
        {R"({"version":"1.30","url":"https://h.example/v"})",
         UpdateChecker::Available{"1.30", QUrl("https://h.example/v")}},
        {R"({"version":"1.30","url":"v130/"})", UpdateChecker::Available{"1.30", page}}, // not resolved
        {R"({"version":"1.30","url":"http://h.example/v"})", UpdateChecker::Available{"1.30", page}},
        {R"({"version":"1.30","url":5})", std::nullopt},
        {R"({"version":130})", std::nullopt},
        {R"({"url":"https://h.example/v"})", std::nullopt},
        {"[]", std::nullopt},
        {"<html><body>1.30</body></html>", std::nullopt},
        {"{\"version\":\"1.30\x1f\"}", std::nullopt}, // a raw control character in a string
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(UpdateChecker::decodeFeed(QByteArray(c.json)), c.feed);
    }
}

// Each test gets its own loopback server and a checker that asks it over a real connection. The
// first service, the fetch function, stays empty, so the checker's own network code runs.
class UpdateCheckerNetworkTest : public UpdateDefaultsTest {
protected:
    void SetUp() override
    {
        UpdateDefaultsTest::SetUp();
        // This path has to match the one that serve() sets up, or a check would not get the
        // prepared answer.
        feedAt(m_server.url(QStringLiteral("/apps/tavrel/version.json")));
        useChecker({});
    }

    // A checker on this network configuration and with these intervals; its offers are kept.
    void useChecker(const UpdateNetwork::Config& network, int firstMs = 10 * 1000, int repeatMs = 24 * 3600 * 1000)
    {
        // Assigning destroys the earlier checker and its connection with it, while m_offers keeps
        // what it holds. The default intervals are ten seconds and one day in milliseconds
        // (86,400,000, which still fits an int). They matter only once setEnabled(true) is called,
        // not for checks a test starts itself.
        m_checker = std::make_unique<UpdateChecker>(UpdateChecker::Services{{}, {}, network, firstMs, repeatMs, {}});
        // The checker is both sender and context, so the connection ends with it.
        QObject::connect(m_checker.get(), &UpdateChecker::offerFound, m_checker.get(),
                         [this](const QString& version, const QUrl& url) {
                             m_offers << Offer{version, url};
                         });
    }

    // The test address counts only together with the first variable, which turns the test mode on;
    // without it the checker would ask the website.
    void feedAt(const QString& url) { setEnv({{"TAVREL_TEST_NO_ADMIN", "1"}, {"TAVREL_TEST_UPDATE_URL", url}}); }
    void serve(const QByteArray& body, int status = 200)
    {
        // Setting the path again replaces its answer, so a test can change the feed between two
        // checks of one checker. The third value is true for an answer that stalls.
        m_server.route("/apps/tavrel/version.json", {status, body, false, {}, {}});
    }
    // A check to its end; an offer it makes is made by then.
    State checked(bool userInitiated = true)
    {
        // The state is Checking by the time check() returns, so the wait below cannot take the
        // result of an earlier check for the new one.
        m_checker->check(userInitiated);
        // ASSERT_TRUE needs a function that returns void, so a timeout is only recorded here and
        // the state is returned as it stands.
        EXPECT_TRUE(TestEnv::waitUntil([this] { return m_checker->state().kind != Kind::Checking; }, 30000));
        return m_checker->state();
    }
    // One more component makes a version newer than the running one whatever that is: 1.22 would
    // give 1.22.1.
    static QString newer() { return AppInfo::version() + QStringLiteral(".1"); }

    struct Offer {
        QString version;
        QUrl url;
    };

    // Declared before m_checker, so the server outlives it: members are destroyed in reverse
    // order.
    LoopbackServer m_server;
    std::unique_ptr<UpdateChecker> m_checker;
    QList<Offer> m_offers;
};

TEST_F(UpdateCheckerNetworkTest, Outcomes)
{
    // The page is on the loopback server because plain http to another host would be replaced by
    // the product page.
    const QUrl page(m_server.url(QStringLiteral("/apps/tavrel/v2/")));
    const struct {
        const char* name;
        QByteArray body;
        int status;
        State expected;
    } cases[] = {
        {"newer with a page", R"({"version":")" + newer().toUtf8() + R"(","url":")" + page.toEncoded() + R"("})", 200,
         State::available(newer(), page)},
        {"newer without a page", R"({"version":")" + newer().toUtf8() + R"("})", 200,
         State::available(newer(), UpdateChecker::pageURL())},
        {"not found", "<html>404</html>", 404, State::failed(QStringLiteral("応答 404"))},
        {"server error", "oops", 500, State::failed(QStringLiteral("応答 500"))},
        {"a web page", "<html><body>1.99</body></html>", 200,
         State::failed(QStringLiteral("バージョンの情報を読めません"))},
        {"empty", "", 200, State::failed(QStringLiteral("バージョンの情報を読めません"))},
    };
    // One checker runs through all the rows, so neither a found version nor a failure may block
    // the next check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.body, c.status);
        EXPECT_EQ(checked(), c.expected);
    }
    // The log line ends with the same reason the state carries.
    EXPECT_TRUE(TestEnv::logLines().contains(QStringLiteral("Tavrel: 新しい版を確かめられませんでした: 応答 404")));

    // A trailing zero component adds nothing: if the program is 1.22, a feed with 1.22.0 is up to
    // date.
    serve(R"({"version":")" + AppInfo::version().toUtf8() + R"(.0"})");
    // A second of slack keeps the comparison below true even if checkedAt is less precise than
    // this clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const State upToDate = checked();
    EXPECT_EQ(upToDate.kind, Kind::UpToDate);
    EXPECT_GE(upToDate.checkedAt, before);
    EXPECT_TRUE(m_offers.isEmpty()); // manual checks never offer
    EXPECT_FALSE(m_checker->offeredThisLaunch());
}

TEST_F(UpdateCheckerNetworkTest, StalledAndRefusedAnswersFail)
{
    m_server.route("/apps/tavrel/version.json", {200, {}, true, {}, {}});
    useChecker({300, {}});
    EXPECT_EQ(checked(), State::failed(QStringLiteral("接続できませんでした")));
    // The stalled request is not tried again.
    EXPECT_EQ(m_server.requests().size(), 1);

    feedAt(LoopbackServer::closedUrl(QStringLiteral("/version.json")));
    EXPECT_EQ(checked(), State::failed(QStringLiteral("接続できませんでした")));
    // The stall and the refusal give the user one text; this count covers both, as each of the two
    // checks has to leave its line.
    EXPECT_EQ(TestEnv::logLines().filter(QStringLiteral("Tavrel: 版の確認の接続に失敗: ")).size(), 2);
}

TEST_F(UpdateCheckerNetworkTest, OnlyLoopbackHttpAndOnlyInTheTestMode)
{
    // A readable answer waits on the test server, so a check that strayed there would show up as a
    // request.
    serve(R"({"version":"1.0"})");
    // The address belongs to a block reserved for documentation, so no real machine would answer
    // even if the check did connect.
    feedAt(QStringLiteral("http://192.0.2.1:9/version.json"));
    EXPECT_EQ(checked(), State::failed(QStringLiteral("接続できませんでした")));
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(UpdateCheckerNetworkTest, RedirectsOnlyToUsableAddressesAndBodiesOnlyUpToTheCap)
{
    m_server.serve("/moved.json", 200, R"({"version":"99"})");
    m_server.route("/apps/tavrel/version.json",
                   {302, {}, false, m_server.url(QStringLiteral("/moved.json")).toUtf8(), {}});
    // The moved feed names no page, so the offer has the product page and not the address it was
    // redirected to.
    EXPECT_EQ(checked(), State::available(QStringLiteral("99"), UpdateChecker::pageURL()));

    // Not followed: a redirect to a file, or to another machine over http.
    for (const QByteArray& target : {QByteArray("file:///etc/hostname"), QByteArray("http://192.0.2.1:9/v.json")}) {
        SCOPED_TRACE(target.constData());
        m_server.route("/apps/tavrel/version.json", {302, {}, false, target, {}});
        EXPECT_EQ(checked().kind, Kind::Failed);
    }

    // The padding is 2,097,152 bytes in otherwise valid JSON with a newer version, so only the
    // size can make this check fail.
    serve(R"({"version":"99","pad":")" + QByteArray(2 << 20, 'x') + R"("})");
    EXPECT_EQ(checked(), State::failed(QStringLiteral("接続できませんでした")));
}

// A file reply carries no HTTP status, so success must not depend on a 200. A missing file ends
// like a failed connection, not like an unreadable feed.
TEST_F(UpdateCheckerNetworkTest, FileFeedHasNoStatus)
{
    writeFile(home() + QStringLiteral("/feed/version.json"), R"({"version":"99"})");
    feedAt(QUrl::fromLocalFile(home() + QStringLiteral("/feed/version.json")).toString());
    EXPECT_EQ(checked(), State::available(QStringLiteral("99"), UpdateChecker::pageURL()));
    feedAt(QUrl::fromLocalFile(home() + QStringLiteral("/feed/none.json")).toString());
    EXPECT_EQ(checked(), State::failed(QStringLiteral("接続できませんでした")));
}

TEST_F(UpdateCheckerNetworkTest, HttpsWithTheTestsOwnCertificate)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // The key is left without a passphrase so that QSslKey can read it as it is. The address has
    // to be in subjectAltName because the feed is asked by IP address, and the certificate is
    // matched against that.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"});
    // A program that could not be started also makes waitForFinished return false, so a machine
    // without openssl skips the test.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl could not make a certificate";
    QFile certFile(cert);
    QFile keyFile(key);
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(certFile.readAll());
    LoopbackServer tls(certificate, QSslKey(keyFile.readAll(), QSsl::Ec));
    tls.serve("/version.json", 200, R"({"version":")" + newer().toUtf8() + R"("})");
    feedAt(tls.url(QStringLiteral("/version.json"), QStringLiteral("https")));
    EXPECT_EQ(checked(), State::failed(QStringLiteral("接続できませんでした"))); // not trusted

    // Server and feed stay the same and only the certificate is added, so the success below comes
    // from trusting it.
    useChecker({std::nullopt, {certificate}});
    EXPECT_EQ(checked(), State::available(newer(), UpdateChecker::pageURL()));
}

// The first checker is moved aside instead of destroyed: a timer it had left running could then
// still fire and would show as a second request or a changed state.
TEST_F(UpdateCheckerNetworkTest, SwitchedOffBeforeTheFirstCheckAsksNothing)
{
    serve(R"({"version":"1.0"})");
    useChecker({}, 200, 3600 * 1000);
    m_checker->setEnabled(true);
    m_checker->setEnabled(false);
    // A second checker switched on now checks after the moment the first would have.
    std::unique_ptr<UpdateChecker> first = std::move(m_checker);
    useChecker({}, 200, 3600 * 1000);
    m_checker->setEnabled(true);
    ASSERT_TRUE(TestEnv::waitUntil(
        [this] { return m_checker->state().kind != Kind::Idle && m_checker->state().kind != Kind::Checking; }, 30000));
    EXPECT_EQ(m_server.requests().size(), 1);
    // The move destroys the second checker and brings the first one back, whose state must show
    // that it never began a check.
    m_checker = std::move(first);
    EXPECT_EQ(m_checker->state(), State::idle());
}

// The steps build on each other with one checker: a failed automatic check, a manual one, the
// automatic one that makes the offer, and one more that finds the same version but stays silent.
TEST_F(UpdateCheckerNetworkTest, TheLaunchsOfferComesOnceFromTheFirstAutomaticAnswer)
{
    const QByteArray newerFeed = R"({"version":")" + newer().toUtf8() + R"("})";
    serve("oops", 500);
    EXPECT_EQ(checked(false).kind, Kind::Failed); // a failure leaves the offer for later
    EXPECT_FALSE(m_checker->offeredThisLaunch());
    serve(newerFeed);
    EXPECT_EQ(checked(true).kind, Kind::Available); // a manual check does not use it up
    EXPECT_FALSE(m_checker->offeredThisLaunch());
    EXPECT_TRUE(m_offers.isEmpty());

    EXPECT_EQ(checked(false).kind, Kind::Available);
    // Stops the test here on a wrong count, because first() on an empty list is not allowed.
    ASSERT_EQ(m_offers.size(), 1);
    EXPECT_EQ(m_offers.first().version, newer());
    EXPECT_EQ(m_offers.first().url, UpdateChecker::pageURL());

    EXPECT_EQ(checked(false).kind, Kind::Available);
    EXPECT_EQ(m_offers.size(), 1);
}

TEST_F(UpdateCheckerNetworkTest, AnUpToDateAnswerUsesTheOfferUp)
{
    serve(R"({"version":"0.1"})");
    EXPECT_EQ(checked(false).kind, Kind::UpToDate);
    // True although no offer was made: the flag says that the launch's one chance is spent, so the
    // newer version found next changes the state without an offer.
    EXPECT_TRUE(m_checker->offeredThisLaunch());
    serve(R"({"version":")" + newer().toUtf8() + R"("})");
    EXPECT_EQ(checked(false).kind, Kind::Available);
    EXPECT_TRUE(m_offers.isEmpty());
}

} // namespace
