/*
 * Tests sending a notification as a JSON POST, with a server on the loopback address in place of
 * the public one. A case that sends sets the server's reply with answer(), directs the sender
 * there with useServer(), and runs the event loop until the result is no longer sending. It then
 * looks at what the server received, at the text of a failure, or at the log, in which the topic
 * must not appear. The choice of the address and the drawing of the QR code are tested without a
 * server.
 */
#include "services/PushSender.h"
#include "model/StringTable.h"
#include "support/LoopbackServer.h"
#include "support/TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString topic = QStringLiteral("tr-abcdefghijkmnopq");
const QString shortText = QStringLiteral("tr-abc"); // fits the smallest QR code, 21 modules wide

// The push server's one path answers with `status`, a redirect to `location` when there is one.
void answer(LoopbackServer& server, int status, const QByteArray& location = {})
{
    server.route("/", {status, {}, false, location, {}});
}

} // namespace

class PushSenderTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        StringTable::setForTesting(QHash<QString, QString>{});
    }
    void useServer(const QString& url)
    {
        // Both variables are needed: the address is ignored unless the test mode is on.
        setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
                {QStringLiteral("TAVREL_TEST_PUSH_URL"), url}});
    }
    // Sends and waits for the answer.
    PushResult sendAndWait(PushSender& sender, const QString& body = QStringLiteral("本文"), int priority = 3)
    {
        sender.send(topic, QStringLiteral("題"), body, priority);
        // send() returns before the answer arrives, and the result must already say so. Otherwise
        // the wait below would take the result of an earlier send for this one.
        EXPECT_EQ(sender.result().kind, PushResult::Kind::sending);
        // qWaitFor runs the event loop, which the network reply depends on. The 20 seconds are
        // only an upper bound.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sender.result().kind != PushResult::Kind::sending; }, 20000));
        return sender.result();
    }
    void expectTopicNeverLogged()
    {
        for (const QString& line : TestEnv::logLines())
            EXPECT_FALSE(line.contains(topic)) << line.toStdString();
    }
};

TEST_F(PushSenderTest, PostsTheJsonMessageWithTheComputerNameAndAClampedPriority)
{
    LoopbackServer server;
    answer(server, 200);
    useServer(server.url("/"));
    PushSender sender;
    // Priorities are held within 1 to 5: 0 and -4 are sent as 1, 9 as 5, and 3 goes through
    // unchanged.
    const struct {
        int priority;
        int sent;
    } priorities[] = {{0, 1}, {3, 3}, {9, 5}, {-4, 1}};
    for (const auto& p : priorities) {
        const PushResult result = sendAndWait(sender, QStringLiteral("一行目\n二行目"), p.priority);
        ASSERT_EQ(result.kind, PushResult::Kind::sent);
        EXPECT_TRUE(result.date.isValid());
        // The server keeps the requests of earlier rounds, so the newest is the one just sent.
        const LoopbackServer::Request request = server.received().constLast();
        EXPECT_TRUE(request.head.startsWith("POST / HTTP/1.1")) << request.head.constData();
        // Lowered first, because header names are the same in either case.
        EXPECT_TRUE(request.head.toLower().contains("content-type: application/json"));
        const QJsonObject json = QJsonDocument::fromJson(request.body).object();
        // keys() comes sorted, and comparing the whole list also shows that no further field
        // leaves the computer.
        EXPECT_EQ(json.keys(), (QStringList{"message", "priority", "title", "topic"}));
        EXPECT_EQ(json.value("topic").toString(), topic);
        EXPECT_EQ(json.value("title").toString(), QStringLiteral("題"));
        // The computer's name goes on a line of its own after the body, whose own line break is
        // kept.
        EXPECT_EQ(json.value("message").toString(), QStringLiteral("一行目\n二行目\n") + PushSender::machineName());
        EXPECT_EQ(json.value("priority").toVariant().toInt(), p.sent) << p.priority;
    }
    EXPECT_FALSE(PushSender::machineName().isEmpty());
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(PushSenderTest, RefusalsGiveTheirOwnTextsAndOneLogLine)
{
    const struct {
        int status;
        QString text;
    } cases[] = {
        {429, QStringLiteral(
                  "送る回数が多すぎるため、127.0.0.1 に断られました。しばらくしてから、もう一度お試しください。")},
        {500, QStringLiteral("127.0.0.1 に断られました（500）。しばらくしてから、もう一度お試しください。")},
        {404, QStringLiteral("127.0.0.1 に断られました（404）。しばらくしてから、もう一度お試しください。")},
    };
    // Log, server and sender start afresh for each status, so one request means that a refusal is
    // not retried, and the log must hold exactly one line. 429 has a text of its own, while the
    // other two share one that carries the number.
    for (const auto& c : cases) {
        TestEnv::logLines().clear();
        LoopbackServer server;
        answer(server, c.status);
        useServer(server.url("/"));
        PushSender sender;
        EXPECT_EQ(sendAndWait(sender), PushResult::failed(c.text)) << c.status;
        EXPECT_EQ(server.requests().size(), 1);
        EXPECT_EQ(TestEnv::logLines(), QStringList{QStringLiteral("Tavrel: iPhone への通知が断られました: HTTP ") +
                                                   QString::number(c.status)});
        expectTopicNeverLogged();
    }
}

TEST_F(PushSenderTest, NoServerGivesTheConnectionTextAndLogsTheReason)
{
    // Nothing listens at this address, so the connection itself fails and there is no HTTP status
    // to report.
    useServer(LoopbackServer::closedUrl(QStringLiteral("/")));
    PushSender sender;
    EXPECT_EQ(sendAndWait(sender),
              PushResult::failed(QStringLiteral(
                  "127.0.0.1 に接続できませんでした。インターネットに接続できるかを確認してください。")));
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines().first().startsWith(QStringLiteral("Tavrel: iPhone への通知を送れませんでした: ")));
    // The line must go on after its fixed start, so that the reason is in the log.
    EXPECT_GT(TestEnv::logLines().first().size(), QStringLiteral("Tavrel: iPhone への通知を送れませんでした: ").size());
    expectTopicNeverLogged();
}

TEST_F(PushSenderTest, AnInvalidTopicFailsAtOnceAndSendsNothing)
{
    LoopbackServer server;
    answer(server, 200);
    useServer(server.url("/"));
    PushSender sender;
    // Too long at 65 letters, empty, outside ASCII, with a space, and with a line break.
    const QString invalid[] = {QString(65, QLatin1Char('a')), QString(), QStringLiteral("café"), QStringLiteral("a b"),
                               QStringLiteral("a\nb")};
    for (const QString& bad : invalid) {
        sender.send(bad, QStringLiteral("題"), QStringLiteral("本文"), 3);
        // Checked with no wait in between: the failure has to be set before send() returns.
        EXPECT_EQ(sender.result(), PushResult::failed(QStringLiteral(
                                       "送り先の名前が正しくありません。「作り直す」で作り直してください。")));
    }
    // The next valid send is the first request the server sees.
    EXPECT_EQ(sendAndWait(sender).kind, PushResult::Kind::sent);
    // The wait above ran the event loop, so a request left over from a refused topic would have
    // reached the server and been counted too.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(PushSenderTest, TheTestAddressNeedsTheTestModeAndAValidUrl)
{
    // Read before any test address is set, so it is the fallback that the rest of the case
    // compares against.
    const QUrl publicServer = PushSender::endpoint();
    EXPECT_EQ(publicServer.scheme(), QStringLiteral("https"));
    EXPECT_EQ(publicServer.path(), QStringLiteral("/"));
    EXPECT_FALSE(publicServer.host().isEmpty());

    setEnv({{QStringLiteral("TAVREL_TEST_PUSH_URL"), QStringLiteral("http://127.0.0.1:9/")}});
    EXPECT_EQ(PushSender::endpoint(), publicServer) << "the test mode is off";

    // In turn: no scheme, a scheme other than HTTP, no host, an address without a scheme, a space
    // in the host, and nothing at all. Each must fall back to the public server rather than give
    // an unusable address.
    for (const char* invalid : {"not a url", "ftp://127.0.0.1/", "http://", "127.0.0.1:9", "http://exa mple/", ""}) {
        useServer(QString::fromLatin1(invalid));
        EXPECT_EQ(PushSender::endpoint(), publicServer) << invalid;
    }
    // The path is kept as given, not replaced by the root.
    useServer(QStringLiteral("http://127.0.0.1:9/push"));
    EXPECT_EQ(PushSender::endpoint(), QUrl(QStringLiteral("http://127.0.0.1:9/push")));
}

TEST_F(PushSenderTest, TheTestMessageHasItsOwnTitleBodyAndPriority)
{
    LoopbackServer server;
    answer(server, 200);
    useServer(server.url("/"));
    PushSender sender;
    sender.sendTest(topic);
    // Waits for success only, so a failed send would show up as a timeout here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sender.result().kind == PushResult::Kind::sent; }, 20000));
    const QJsonObject json = QJsonDocument::fromJson(server.received().constFirst().body).object();
    EXPECT_EQ(json.value("title").toString(), QStringLiteral("OVタヴレルのテスト通知です"));
    EXPECT_EQ(json.value("message").toString(),
              QStringLiteral("この通知が iPhone と Apple Watch に届けば、設定は完了です。\n") +
                  PushSender::machineName());
    EXPECT_EQ(json.value("priority").toInt(), 3);
}

TEST_F(PushSenderTest, TheQrCodeIsScaledByAWholeFactorAndDrawnAtTwoPixelsAPoint)
{
    // 120 points are 240 pixels, and 240 / 21 gives a whole factor of 11, hence 231 pixels. 10
    // points are 20 pixels, less than one per module, so the factor stays at 1 and the image is
    // larger than asked. 10.5 points give exactly 1, and 21 points give 2.
    const struct {
        double points;
        int pixels;
    } cases[] = {{120, 21 * 11}, {10, 21}, {10.5, 21}, {21, 42}};
    for (const auto& c : cases) {
        const std::optional<QImage> image = PushSender::qrImage(shortText, c.points);
        ASSERT_TRUE(image) << c.points;
        EXPECT_EQ(image->width(), c.pixels) << c.points;
        EXPECT_EQ(image->height(), c.pixels);
        // The image carries a device pixel ratio of 2, so 231 pixels are shown as 115.5 points.
        EXPECT_EQ(image->deviceIndependentSize(), QSizeF(c.pixels / 2.0, c.pixels / 2.0));
        // The finder pattern in the top-left corner: dark ring, light ring, dark centre.
        const int module = c.pixels / 21;
        EXPECT_EQ(qGray(image->pixel(0, 0)), 0);
        // Each sample is taken at the middle of a module on the diagonal: with 11 pixels a module,
        // module 1 is read at pixel 16. Module 7 is the light border that separates the finder
        // pattern from the data.
        EXPECT_EQ(qGray(image->pixel(module * 1 + module / 2, module * 1 + module / 2)), 255);
        EXPECT_EQ(qGray(image->pixel(module * 3 + module / 2, module * 3 + module / 2)), 0);
        EXPECT_EQ(qGray(image->pixel(module * 7 + module / 2, module * 7 + module / 2)), 255);
    }
    // Lower-case letters need the byte mode, in which the largest code holds 2953 characters, so
    // 4000 give no image.
    EXPECT_FALSE(PushSender::qrImage(QString(4000, QLatin1Char('x')), 96)) << "too long for any code";
}

TEST_F(PushSenderTest, ARedirectIsNeverFollowedSoTheTopicGoesNowhereElse)
{
    LoopbackServer elsewhere;
    answer(elsewhere, 200);
    // By the HTTP rules 307 and 308 repeat the POST with its body, which holds the topic, while
    // clients commonly turn 301 and 302 into a GET. None of them may be followed.
    for (const int status : {301, 302, 307, 308}) {
        LoopbackServer server;
        answer(server, status, elsewhere.url("/").toLatin1());
        useServer(server.url("/"));
        PushSender sender;
        const PushResult result = sendAndWait(sender);
        // The other server would answer 200, so a followed redirect would end as sent.
        EXPECT_EQ(result.kind, PushResult::Kind::failed) << status;
        EXPECT_EQ(server.requests().size(), 1);
    }
    // This server outlives the loop, so the check covers all four redirects at once.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    expectTopicNeverLogged();
}
