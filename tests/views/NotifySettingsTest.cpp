/*
 * Drives the notification settings and their smaller parts by clicking real controls, with fakes
 * at the outer ends. A click changes the model's settings, which the tests read back from the
 * model, from the stored configuration and from the view itself. Permission goes through a
 * notifier whose answers come from a fake server object, and test messages go through the push
 * sender to a loopback server. Both can hold back their answer, so the waiting states can be
 * checked before the test lets them finish. Alerts, the environment and the guide are replaced
 * through static hooks that have to be put back after use.
 */
#include "FakeNotifications.h"
#include "ViewTest.h"

#include "model/ConfigStore.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/Snapshot.h"
#include "services/Notifier.h"
#include "services/PushSender.h"
#include "support/LoopbackServer.h"
#include "ui/ActionButton.h"
#include "ui/Alerts.h"
#include "ui/BusyIndicator.h"
#include "ui/MIcon.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"
#include "views/InfoTip.h"
#include "views/NotificationOffRow.h"
#include "views/NotificationStatus.h"
#include "views/NotifySettings.h"
#include "views/PushResultLine.h"
#include "views/TopicCode.h"

#include <QCheckBox>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The JSON body of the server's first request, once it has come whole.
std::optional<QJsonObject> firstBody(const LoopbackServer& server)
{
    // Nothing received yet gives no value instead of an error, so this can be polled while the
    // request is on its way.
    if (server.received().isEmpty())
        return std::nullopt;
    // A body that is still incomplete doesn't parse, and the document is then no object. That also
    // counts as not there yet.
    const QJsonDocument doc = QJsonDocument::fromJson(server.received().constFirst().body);
    return doc.isObject() ? std::optional(doc.object()) : std::nullopt;
}

// Holds the whole chain from the fake server to the view. The view is made on request, because
// some tests need the environment or the guide set first and others need no view at all.
class NotifySettingsTest : public ViewTest {
protected:
    void TearDown() override
    {
        // The view goes first, while the model, sender and notifier it was built on are still
        // there. Members are destroyed only after TearDown(), which would be too late for anything
        // the base class clears.
        m_view.reset();
        // Both hooks are static and outlive the test. A presenter left behind would still refer to
        // local variables of a finished test.
        Alerts::setPresenterForTesting(nullptr);
        Snapshot::setEnvForTesting(std::nullopt);
        ViewTest::TearDown();
    }

    // Tests here change settings only after this call, which creates the model. The grab gives the
    // view its final size and layout before anything is measured.
    NotifySettings& makeView()
    {
        m_view = std::make_unique<NotifySettings>(makeModel(), m_push, m_notifier);
        WidgetShots::grab(m_view.get(), QStringLiteral("notify-settings"));
        return *m_view;
    }
    // Brings the notifier to a known status by the same way a real answer would come, so the
    // widgets listening to it are updated too.
    void setStatus(Notifier::Status status)
    {
        if (status == Notifier::Status::notAsked) {
            // This status can't be had from the fake server's answers used below, so it is read
            // from the environment during a refresh.
            Snapshot::setEnvForTesting(
                Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/dev/null")},
                            {QStringLiteral("TAVREL_SNAPSHOT_NOTIFY"), QStringLiteral("notasked")}});
            m_notifier.refresh();
            // The status doesn't have to be there when refresh() returns, so the event loop runs
            // until it arrives.
            EXPECT_TRUE(QTest::qWaitFor([&] { return m_notifier.status() == status; }));
            // Cleared only after the status has been read, so that later refreshes go back to
            // asking the fake server.
            Snapshot::setEnvForTesting(std::nullopt);
            return;
        }
        m_notifier.refresh();
        // The text "none" makes the status off, and an answer without text makes it allowed. The
        // refresh has to come first, as it asks the question answered here.
        m_server.answer(status == Notifier::Status::off ? std::optional(QStringLiteral("none")) : std::nullopt);
    }
    // Sets topic and switch in a single edit, past the view's own switch. The test thus knows the
    // topic, which would otherwise be generated.
    void enablePush(const QString& topic)
    {
        model().editSettings([&](Settings& s) {
            s.pushEnabled = true;
            s.pushTopic = topic;
        });
    }

    // The order matters: the notifier refers to the server and must come after it. The view comes
    // last and so would be destroyed before the objects it uses.
    FakeNotifications m_server;
    Notifier m_notifier{m_server};
    PushSender m_push;
    std::unique_ptr<NotifySettings> m_view;
};

// Reads the picture with the external zbarimg program, so the code is checked by a reader
// independent of the one drawing it. If the program is missing or finds no code, the result is
// empty and the comparison fails.
QString decodeQr(const QImage& image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    image.save(path);
    QProcess zbar;
    // With --raw only the content is printed, without the kind of code in front, and -q leaves out
    // the statistics. The line break at the end is trimmed below.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    zbar.waitForFinished(10000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

// With push off the phone side stays visible but can't be used, while the boxes for this computer
// keep working. Opacity is set on the containers, which is why the parents are checked and not the
// boxes. Without a topic there is nothing to copy, draw or test.
TEST_F(NotifySettingsTest, PhoneColumnIsDimmedAndLockedWhilePushIsOff)
{
    NotifySettings& view = makeView();
    EXPECT_EQ(view.width(), 781);
    EXPECT_NEAR(Themed::opacity(view.phoneHeading()->parentWidget()), 0.45, 1e-6);
    for (const NotifyEvent event : NotifyEventSet::available()) {
        SCOPED_TRACE(label(event).toStdString());
        EXPECT_FALSE(view.phoneBox(event)->isEnabled());
        EXPECT_NEAR(Themed::opacity(view.phoneBox(event)->parentWidget()), 0.45, 1e-6);
        EXPECT_TRUE(view.macBox(event)->isEnabled());
        EXPECT_EQ(view.macBox(event)->isChecked(), model().settings().macEvents.contains(event));
        EXPECT_EQ(view.macBox(event)->accessibleName(), L(QStringLiteral("%@ をこの Mac に通知"), label(event)));
    }
    EXPECT_FALSE(view.destination()->isEnabled());
    EXPECT_NEAR(Themed::opacity(view.destination()), 0.45, 1e-6);
    EXPECT_EQ(view.topicText()->text(), QStringLiteral("—"));
    EXPECT_FALSE(view.code()->hasCode());
    EXPECT_FALSE(view.copyButton()->isEnabled());
    EXPECT_FALSE(view.testButton()->isEnabled());
}

// No events at all is a choice of its own. If an empty set were stored like a missing one, the
// defaults could come back at the next load.
TEST_F(NotifySettingsTest, UncheckingEveryMacEventStoresAnEmptySet)
{
    NotifySettings& view = makeView();
    for (const NotifyEvent event : NotifyEventSet::available()) {
        // Only checked boxes are clicked, since a click on an unchecked one would turn its event
        // on.
        if (view.macBox(event)->isChecked())
            view.macBox(event)->click();
    }
    EXPECT_TRUE(model().settings().macEvents.empty());
    // Read from the store again, because the model's copy in memory alone wouldn't show that the
    // choice was saved.
    EXPECT_TRUE(ConfigStore::load().macEvents.empty());
    view.macBox(NotifyEvent::finished)->click();
    EXPECT_EQ(ConfigStore::load().macEvents, NotifyEvents{NotifyEvent::finished});
}

// Topic and switch are written one after the other, so no saved state has push on with an unusable
// topic. Once there is a valid topic, switching off and on again must keep it, or phones
// subscribed to it would get nothing more.
TEST_F(NotifySettingsTest, SwitchingPushOnMakesATopicFirstAndKeepsIt)
{
    NotifySettings& view = makeView();
    // Starts with a topic that isn't valid, so the switch has to replace it. The edit comes before
    // the connection and isn't among the recorded writes.
    model().editSettings([](Settings& s) { s.pushTopic = QStringLiteral("not a topic!"); });
    QList<Settings> writes;
    QObject::connect(&model(), &AppModel::settingsChanged, [&] { writes << model().settings(); });

    view.pushSwitch()->click();
    // The first write brings the new topic with push still off, and the second turns it on.
    ASSERT_EQ(writes.size(), 2);
    EXPECT_TRUE(writes.at(0).pushTopic.startsWith(QStringLiteral("tr-")));
    EXPECT_FALSE(writes.at(0).pushEnabled);
    EXPECT_TRUE(writes.at(1).pushEnabled);
    const QString topic = model().settings().pushTopic;
    EXPECT_TRUE(PushSender::isValidTopic(topic));
    EXPECT_EQ(view.topicText()->text(), topic);
    EXPECT_TRUE(view.destination()->isEnabled());
    EXPECT_NEAR(Themed::opacity(view.destination()), 1.0, 1e-6);
    EXPECT_TRUE(view.phoneBox(NotifyEvent::finished)->isEnabled());
    WidgetShots::grab(&view, QStringLiteral("notify-settings-push-on"));

    view.pushSwitch()->click();
    EXPECT_FALSE(model().settings().pushEnabled);
    view.pushSwitch()->click();
    EXPECT_EQ(model().settings().pushTopic, topic);
    EXPECT_EQ(ConfigStore::load().pushTopic, topic);
}

// The drawn code must hold exactly the topic text, before and after it is renewed. Renewing cuts
// off phones that use the old topic, so it needs a confirmation.
TEST_F(NotifySettingsTest, QrCodeDecodesToTheTopicAndRenewingAsksFirst)
{
    NotifySettings& view = makeView();
    enablePush(QStringLiteral("tr-abcdefgh12345678"));
    ASSERT_TRUE(view.code()->hasCode());
    EXPECT_EQ(view.code()->size(), QSize(108, 108));
    EXPECT_EQ(decodeQr(WidgetShots::grab(view.code(), QStringLiteral("topic-qr"))),
              QStringLiteral("tr-abcdefgh12345678"));

    bool confirm = false;
    int asked = 0;
    // The presenter stands in for the alert box and returns the index of the chosen button. It
    // refers to the variables outside, so changing confirm later changes its answer. The button is
    // found by its text, so its position may change.
    Alerts::setPresenterForTesting([&](const AlertContent& alert) {
        ++asked;
        return confirm ? int(alert.buttons.indexOf(QStringLiteral("作り直す"))) : alert.escapeIndex;
    });
    // Answered with the escape button, so the question was asked but the topic stays.
    view.renewButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(model().settings().pushTopic, QStringLiteral("tr-abcdefgh12345678"));

    confirm = true;
    view.renewButton()->click();
    const QString renewed = model().settings().pushTopic;
    EXPECT_NE(renewed, QStringLiteral("tr-abcdefgh12345678"));
    EXPECT_TRUE(renewed.startsWith(QStringLiteral("tr-")));
    EXPECT_EQ(view.topicText()->text(), renewed);
    EXPECT_EQ(decodeQr(WidgetShots::grab(view.code(), QStringLiteral("topic-qr-renewed"))), renewed);
}

TEST_F(NotifySettingsTest, CopyPutsTheTopicOnTheClipboardAsPlainText)
{
    NotifySettings& view = makeView();
    enablePush(QStringLiteral("tr-copyme000000000"));
    ASSERT_TRUE(view.copyButton()->isEnabled());
    view.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("tr-copyme000000000"));
}

// Follows one message from the button to the server and back. The server keeps its answer until
// told, so the sending state lasts long enough to be checked without a race.
TEST_F(NotifySettingsTest, TestSendReachesTheServerAndTheLineFollowsIt)
{
    LoopbackServer server; // answers when the test says so
    server.route("/", {200, {}, true, {}, {}});
    // The address is set before the view is made and before anything is sent, so the message goes
    // to the loopback server.
    setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
            {QStringLiteral("TAVREL_TEST_PUSH_URL"), server.url("/")}});
    NotifySettings& view = makeView();
    enablePush(QStringLiteral("tr-loopback00000000"));
    EXPECT_EQ(view.resultLine()->text()->text(), QStringLiteral("まだ送っていません"));

    view.testButton()->click();
    // The button is locked at once, so a second click can't start another message while the first
    // is on its way.
    EXPECT_FALSE(view.testButton()->isEnabled());
    EXPECT_EQ(view.resultLine()->text()->text(), QStringLiteral("送信中…"));
    // isVisibleTo() asks whether the indicator would show inside its line, whatever the state of
    // the windows around it.
    EXPECT_TRUE(view.resultLine()->busy()->isVisibleTo(view.resultLine()));
    WidgetShots::grab(&view, QStringLiteral("notify-settings-sending"));

    // The request arrives through the event loop, so it is polled until its body is a whole JSON
    // object, for ten seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstBody(server).has_value(); }, 10000));
    const QJsonObject body = *firstBody(server);
    EXPECT_EQ(body.value(QStringLiteral("topic")).toString(), QStringLiteral("tr-loopback00000000"));
    EXPECT_EQ(body.value(QStringLiteral("title")).toString(), QStringLiteral("OVタヴレルのテスト通知です"));
    EXPECT_TRUE(body.value(QStringLiteral("message"))
                    .toString()
                    .startsWith(QStringLiteral("この通知がスマートフォンに届けば、設定は完了です。")));
    EXPECT_EQ(body.value(QStringLiteral("priority")).toInt(), 3);

    // Lets the waiting request finish with status 200, which is what the sender needs to report
    // success.
    server.answerStalled({200, {}, false, {}, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_push.result().kind == PushResult::Kind::sent; }, 10000));
    // The expected time comes from the result itself. Taking the current time could give another
    // minute than the one shown.
    EXPECT_EQ(view.resultLine()->text()->text(),
              L(QStringLiteral("送信しました %@"), Fmt::clock(m_push.result().date)));
    EXPECT_EQ(view.resultLine()->icon()->name(), QStringLiteral("check_circle"));
    EXPECT_TRUE(view.testButton()->isEnabled());
    WidgetShots::grab(&view, QStringLiteral("notify-settings-sent"));
}

// The line is built straight from a failed result, so no server is needed to see the error colour
// and icon.
TEST_F(NotifySettingsTest, FailedPushShowsTheSendersMessage)
{
    PushResultLine line(PushResult::failed(
        QStringLiteral("127.0.0.1 に断られました（500）。しばらくしてから、もう一度お試しください。")));
    WidgetShots::grab(&line, QStringLiteral("push-failed"), 300);
    EXPECT_EQ(line.text()->color(), Theme::stop());
    EXPECT_EQ(line.icon()->name(), QStringLiteral("error"));
    EXPECT_TRUE(line.icon()->isVisibleTo(&line));
    EXPECT_FALSE(line.busy()->isVisibleTo(&line));
    // At 300 pixels the message doesn't fit on one line. A height above that of a single line
    // shows that it wraps and isn't cut off.
    EXPECT_GT(line.text()->height(), QFontMetrics(UIType::note()).height());
}

// The text is static and needs no view. The blank line checked last keeps the steps for the phone
// apart from the explanation.
TEST_F(NotifySettingsTest, PushHelpNamesTheServerAndThisComputer)
{
    EXPECT_TRUE(NotifySettings::pushHelpText().startsWith(QStringLiteral("通知は ntfy.sh（無料の通知サービス）")));
    EXPECT_TRUE(NotifySettings::pushHelpText().contains(QStringLiteral("このコンピュータの名前")));
    EXPECT_TRUE(NotifySettings::pushHelpText().contains(QStringLiteral("\n\niPhone に ntfy アプリ")));
}

// Takes two widgets on the same notifier through unknown, allowed and off. The warning row appears
// only for off, since a warning before the first answer could be false.
TEST_F(NotifySettingsTest, StatusAndOffRowFollowThePermission)
{
    NotificationStatus status(m_notifier, [] {});
    QWidget holder;
    // The row belongs to the holder, which deletes it. The parent also gives isVisibleTo()
    // something to measure against.
    NotificationOffRow& offRow = *new NotificationOffRow(m_notifier, &holder);
    holder.show();

    // Unknown, before the first answer: "checking", and no warning row.
    EXPECT_EQ(status.stateText()->text(), QStringLiteral("確認しています…"));
    EXPECT_FALSE(status.stateIcon()->isVisibleTo(&status));
    EXPECT_FALSE(offRow.isVisibleTo(&holder));

    setStatus(Notifier::Status::allowed);
    WidgetShots::grab(&status, QStringLiteral("notification-status-on"));
    EXPECT_EQ(status.stateText()->text(), QStringLiteral("オン"));
    EXPECT_EQ(status.stateIcon()->name(), QStringLiteral("check_circle"));
    EXPECT_EQ(status.permissionButton()->text(), QStringLiteral("通知の設定を開く"));
    EXPECT_FALSE(offRow.isVisibleTo(&holder));

    setStatus(Notifier::Status::off);
    EXPECT_EQ(status.stateText()->text(), QStringLiteral("オフ（終わる前の通知が出ません）"));
    EXPECT_TRUE(offRow.isVisibleTo(&holder));
    EXPECT_EQ(offRow.message()->text(), QStringLiteral("通知がオフのため、終わる前の通知が出ません"));
    offRow.button()->click();
    status.permissionButton()->click();
    // One opening from each of the two buttons.
    EXPECT_EQ(m_server.settingsOpened, 2);
    WidgetShots::grab(&offRow, QStringLiteral("notification-off-row"));
}

// Where the desktop has no notification settings to open, both buttons say so in a box.
TEST_F(NotifySettingsTest, OpeningSettingsThatAreNotThereSaysSoInABox)
{
    QList<AlertContent> shown;
    // Keeps the content of each box and answers with index 0, the single OK button.
    Alerts::setPresenterForTesting([&](const AlertContent& content) {
        shown << content;
        return 0;
    });
    NotificationStatus status(m_notifier, [] {});
    QWidget holder;
    NotificationOffRow& offRow = *new NotificationOffRow(m_notifier, &holder);
    setStatus(Notifier::Status::off);
    for (const bool opens : {true, false}) {
        // With true the fake reports that the settings opened, and then no box may appear. With
        // false both buttons have to show the same message.
        m_server.opens = opens;
        for (ActionButton* button : {status.permissionButton(), offRow.button()}) {
            // Emptied before each click, so the count below belongs to this button alone.
            shown.clear();
            button->click();
            if (opens) {
                EXPECT_TRUE(shown.isEmpty());
                continue;
            }
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown.first().message, QStringLiteral("通知の設定を開けませんでした"));
            EXPECT_EQ(shown.first().informative,
                      QStringLiteral("デスクトップの設定の「通知」で、OVタヴレルの通知をオンにしてください。"));
            EXPECT_EQ(shown.first().buttons, QStringList{QStringLiteral("OK")});
        }
    }
    // Two buttons in two rounds make four. Attempts that failed are counted as well.
    EXPECT_EQ(m_server.settingsOpened, 4);
}

// Before permission has been asked for, both buttons offer to ask instead of opening the settings.
// A click on one locks both, because they follow the same notifier and a second question mustn't
// start during the first.
TEST_F(NotifySettingsTest, NotAskedOffersToAskAndWaitsWhileAsking)
{
    NotificationStatus status(m_notifier, [] {});
    NotificationOffRow offRow(m_notifier);
    setStatus(Notifier::Status::notAsked);
    WidgetShots::grab(&status, QStringLiteral("notification-status-not-asked"));
    EXPECT_EQ(status.stateText()->text(), QStringLiteral("まだ許可されていません"));
    EXPECT_EQ(status.permissionButton()->text(), QStringLiteral("許可する"));
    EXPECT_EQ(offRow.button()->text(), QStringLiteral("許可する"));
    EXPECT_EQ(offRow.message()->text(), QStringLiteral("通知を許可していないため、終わる前の通知が出ません"));

    status.permissionButton()->click();
    ASSERT_TRUE(m_notifier.requesting());
    EXPECT_FALSE(status.permissionButton()->isEnabled());
    EXPECT_FALSE(offRow.button()->isEnabled());
    // The answer arrives within this call, so the request is over without waiting for the event
    // loop.
    m_server.answer();
    EXPECT_FALSE(m_notifier.requesting());
}

// The guide's content comes from a function set from outside, which also receives the means to
// close it. The test keeps that closing function and calls it as the guide's own button would.
TEST_F(NotifySettingsTest, GuideOpensAsASheetAndClosesByItself)
{
    std::function<void()> closeGuide;
    NotifySettings::setGuide([&](std::function<void()> close) {
        closeGuide = std::move(close);
        return new QWidget;
    });
    NotifySettings& view = makeView();
    view.status()->guideButton()->click();
    ASSERT_TRUE(view.showsGuide());
    // Window modality blocks the settings window under the sheet but leaves the other windows
    // usable.
    EXPECT_EQ(view.guide()->windowModality(), Qt::WindowModal);
    closeGuide();
    // Closing may finish later in the event loop, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.showsGuide(); }));
    // TearDown() doesn't reset this hook, and the function refers to a local variable of this
    // test, so it is removed here.
    NotifySettings::setGuide(nullptr);
}
