/*
 * Checks the first-launch sheet from three sides: the stamp that records a dismissal, the view
 * with its steps and buttons, and the offer that decides whether and when the sheet appears. Each
 * test first puts a notifier, fed by a fake notification server, into a known status, then builds
 * the view or offer on it and clicks the real buttons. Outcomes are read from the widgets, the
 * fake's counters and the settings file. The tests share process-wide overrides for environment,
 * bundle path, alert presenter and login opener, which the fixture resets after each test.
 */
#include "views/FakeNotifications.h"

#include "model/AppInfo.h"
#include "model/L.h"
#include "model/Snapshot.h"
#include "platform/AppBundle.h"
#include "services/LoginItem.h"
#include "services/Notifier.h"
#include "shell/Onboarding.h"
#include "shell/OnboardingOffer.h"
#include "shell/OnboardingSteps.h"
#include "shell/OnboardingView.h"
#include "support/TestEnv.h"
#include "ui/ActionButton.h"
#include "ui/Alerts.h"
#include "ui/MIcon.h"
#include "ui/QuietFocusWindow.h"
#include "ui/TextLabel.h"
#include "ui/WidgetShots.h"
#include "views/NotifySettings.h"

#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class OnboardingTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Read before the next line overwrites it, since TearDown() puts this value back.
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        MaterialSymbols::registerFont();
        AppearanceState::shared().setAppearance(Appearance::light);
    }
    void TearDown() override
    {
        // These overrides are process-wide and would leak into the next test. Resetting them here
        // rather than in the tests also covers a test that a failed ASSERT ended early.
        Snapshot::setEnvForTesting(std::nullopt);
        AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
        NotifySettings::setGuide(nullptr);
        // One test installs a presenter that captures a local list by reference, so it must not
        // outlive that test.
        Alerts::setPresenterForTesting(nullptr);
        LoginItem::setOpenerForTesting(nullptr);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        TempHomeTest::TearDown();
    }

    // Brings m_notifier to the given status. For notAsked it goes through the snapshot switches;
    // for the others it starts a refresh and has the fake server reply, "none" giving off and no
    // value giving allowed.
    void setStatus(Notifier::Status status)
    {
        if (status == Notifier::Status::notAsked) {
            // Only the snapshot switches give this status on Linux.
            Snapshot::setEnvForTesting(
                Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/dev/null")},
                            {QStringLiteral("TAVREL_SNAPSHOT_NOTIFY"), QStringLiteral("notasked")}});
            m_notifier.refresh();
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_notifier.status() == status; }));
            // Snapshot mode has to end here: while it is on, markDismissed() stores nothing, and
            // the tests that later compare the stored stamp would find it empty.
            Snapshot::setEnvForTesting(std::nullopt);
            return;
        }
        m_notifier.refresh();
        // The reply comes after refresh() because it completes the probe started there. The status
        // is checked right away, with no waiting.
        m_server.answer(status == Notifier::Status::off ? std::optional(QStringLiteral("none")) : std::nullopt);
        ASSERT_EQ(m_notifier.status(), status);
    }

    // The offer looks at the window on a timer of its delay; a timer of twice that started after it
    // fires after that look.
    static void waitForTheLook()
    {
        // Ties the timer to this call. If the wait times out, destroying the context cancels the
        // timer, so the lambda cannot write to a dead local.
        QObject context;
        bool looked = false;
        QTimer::singleShot(2 * lookDelayMs, &context, [&looked] { looked = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return looked; }));
    }

    // Reads the stamp by path and key instead of asking Onboarding, so the tests see what was
    // really stored. Empty when nothing was.
    QString storedStamp() const
    {
        return QSettings(UserDefaults::filePath(), QSettings::IniFormat).value(Onboarding::dismissedKey).toString();
    }

    static QStringList texts(const QWidget* widget)
    {
        QStringList result;
        for (const QLabel* label : widget->findChildren<QLabel*>()) {
            // isVisible() is false for everything in a window that is not shown. isVisibleTo()
            // asks only whether the label or a parent below the window was hidden.
            if (label->isVisibleTo(widget->window()))
                result << label->text();
        }
        return result;
    }

    // Given to each offer and doubled in waitForTheLook(): with 10 the offer looks after 10 ms and
    // the wait ends after 20 ms. Both must use the same value.
    static constexpr int lookDelayMs = 10;
    QTemporaryDir m_config;
    QByteArray m_oldConfig;
    // Declared before m_notifier, which holds on to it from construction; members are destroyed in
    // reverse order, so the server goes last.
    FakeNotifications m_server;
    Notifier m_notifier{m_server};
    LoginItem m_login;
};

} // namespace

TEST_F(OnboardingTest, StampIsTheVersionAndThePlaceAndDismissalStoresIt)
{
    EXPECT_EQ(Onboarding::stamp(), AppInfo::version() + QStringLiteral("|") + AppBundle::path());
    EXPECT_FALSE(Onboarding::dismissedHere());
    Onboarding::markDismissed();
    EXPECT_EQ(storedStamp(), Onboarding::stamp());
    EXPECT_TRUE(Onboarding::dismissedHere());

    // Another copy of the application is offered the sheet again.
    QTemporaryDir elsewhere;
    // Only the path half of the stamp changes. For example, a stored "1.0|/a" no longer equals
    // "1.0|/b", so the dismissal does not count here.
    AppBundle::setPathForTesting(elsewhere.path());
    EXPECT_FALSE(Onboarding::dismissedHere());
}

TEST_F(OnboardingTest, SnapshotModeStoresNoDismissal)
{
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/tmp/x.png")}});
    Onboarding::markDismissed();
    EXPECT_TRUE(storedStamp().isEmpty());
}

TEST_F(OnboardingTest, OnlyANotificationNeverAskedNeedsAttention)
{
    // Has to run before the first setStatus(), while the notifier has had no answer yet.
    EXPECT_FALSE(Onboarding::needsAttention(m_notifier, m_login)); // unknown
    setStatus(Notifier::Status::off);
    EXPECT_FALSE(Onboarding::needsAttention(m_notifier, m_login));
    setStatus(Notifier::Status::allowed);
    EXPECT_FALSE(Onboarding::needsAttention(m_notifier, m_login));
    setStatus(Notifier::Status::notAsked);
    EXPECT_TRUE(Onboarding::needsAttention(m_notifier, m_login));
}

TEST_F(OnboardingTest, NotAskedStepOffersToAskAndLaterCloses)
{
    setStatus(Notifier::Status::notAsked);
    int closed = 0;
    OnboardingView view(m_notifier, m_login, [&] { ++closed; });
    WidgetShots::grab(&view, QStringLiteral("onboarding-not-asked"));
    EXPECT_EQ(view.width(), 540);
    EXPECT_FALSE(view.showsLogin());
    EXPECT_EQ(view.loginStep(), nullptr);
    PermissionStep* step = view.notificationStep();
    EXPECT_EQ(step->stateText()->text(), QStringLiteral("まだ許可されていません"));
    EXPECT_EQ(step->stateIcon()->name(), QStringLiteral("warning"));
    auto* allow = step->action()->findChild<ActionButton*>();
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(allow->text(), QStringLiteral("許可する"));
    EXPECT_EQ(allow->kind(), ActionKind::raisedSmall);
    EXPECT_TRUE(view.laterHint()->isVisibleTo(&view));
    EXPECT_EQ(view.closeButton()->text(), QStringLiteral("あとで"));
    EXPECT_EQ(view.closeButton()->kind(), ActionKind::sub);
    EXPECT_EQ(view.closeButton()->shortcut(), QKeySequence(Qt::Key_Escape));

    allow->click();
    ASSERT_TRUE(m_notifier.requesting());
    // Looked up afresh, as the click may have replaced the button. The fake has not answered the
    // request, so the step stays in its waiting state.
    auto* asking = step->action()->findChild<ActionButton*>();
    EXPECT_EQ(asking->text(), QStringLiteral("確認を出しています…"));
    EXPECT_FALSE(asking->isEnabled());

    view.closeButton()->click();
    EXPECT_EQ(closed, 1);
}

TEST_F(OnboardingTest, RefusedStepGuidesToTheSettingsAndTurnsDoneWhenAllowed)
{
    setStatus(Notifier::Status::off);
    OnboardingView view(m_notifier, m_login, [] {});
    WidgetShots::grab(&view, QStringLiteral("onboarding-off"));
    EXPECT_EQ(view.notificationStep()->stateText()->text(), QStringLiteral("許可されていません"));
    // Compared as whole label texts, so each number must be a label of its own, apart from its
    // sentence.
    const QStringList shown = texts(view.notificationStep()->action());
    for (const char* expected : {"1.", "2.", "3.", "「システム設定を開く」をクリックする", "「通知を許可」をオンにする",
                                 "このウインドウに戻る（自動で確認し直します）"})
        EXPECT_TRUE(shown.contains(L(QString::fromUtf8(expected)))) << expected;
    view.notificationStep()->action()->findChild<ActionButton*>()->click();
    EXPECT_EQ(m_server.settingsOpened, 1);

    // Coming back to the application checks again.
    const int probes = m_server.probes;
    // Emitted by hand to stand in for the user's return from the settings. The view reacts by
    // starting a new probe, which answer() then completes as allowed.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_GT(m_server.probes, probes);
    m_server.answer();
    EXPECT_TRUE(view.ready());
    EXPECT_TRUE(view.notificationStep()->state().isDone());
    EXPECT_EQ(view.notificationStep()->stateText()->text(), QStringLiteral("許可されています"));
    EXPECT_EQ(view.notificationStep()->stateIcon()->name(), QStringLiteral("check_circle"));
    EXPECT_FALSE(view.notificationStep()->action());
    EXPECT_FALSE(view.laterHint()->isVisibleTo(&view));
    EXPECT_EQ(view.closeButton()->text(), QStringLiteral("始める"));
    EXPECT_EQ(view.closeButton()->kind(), ActionKind::primary);
    EXPECT_EQ(view.closeButton()->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(view.recheckTimer().interval(), 2000);
    // Checking goes on every two seconds even after the step is done.
    EXPECT_TRUE(view.recheckTimer().isActive());
    WidgetShots::grab(&view, QStringLiteral("onboarding-ready"));
}

// The sheet's buttons to the desktop's settings say in a box when nothing opened.
TEST_F(OnboardingTest, SettingsThatCannotBeOpenedAreSaidInABox)
{
    QStringList shown;
    // Records the message and returns at once, where a real box would wait for a click.
    Alerts::setPresenterForTesting([&](const AlertContent& content) {
        shown << content.message;
        return 0;
    });
    m_server.opens = false;
    LoginItem::setOpenerForTesting([] { return false; });
    // Gives the login item a state whose step has a button. Setting the status to off below leaves
    // these switches on, whereas notAsked would clear them.
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/dev/null")},
                                           {QStringLiteral("TAVREL_SNAPSHOT_LOGIN"), QStringLiteral("approval")}});
    m_login.refresh();
    setStatus(Notifier::Status::off);
    OnboardingView view(m_notifier, m_login, [] {});
    ASSERT_NE(view.notificationStep()->action(), nullptr);
    view.notificationStep()->action()->findChild<ActionButton*>()->click();
    EXPECT_EQ(shown, QStringList{QStringLiteral("通知の設定を開けませんでした")});
    ASSERT_NE(view.loginStep(), nullptr);
    ASSERT_NE(view.loginStep()->action(), nullptr);
    view.loginStep()->action()->findChild<ActionButton*>()->click();
    // Comparing the whole list also proves that each click raised exactly one box.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("通知の設定を開けませんでした"),
                                  QStringLiteral("フォルダを開けませんでした")}));
}

TEST_F(OnboardingTest, FirstLaunchOffersTheSheetOnceForThisVersion)
{
    QuietFocusWindow window;
    window.resize(600, 640);
    window.show();
    setStatus(Notifier::Status::notAsked);
    OnboardingOffer offer(&window, m_notifier, m_login, lookDelayMs);
    offer.maybeShow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return offer.sheet() != nullptr; }));
    EXPECT_EQ(offer.sheet()->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(QuietFocus::isInstalled(offer.sheet()));
    auto* view = offer.sheet()->findChild<OnboardingView*>();
    ASSERT_NE(view, nullptr);
    WidgetShots::grab(offer.sheet(), QStringLiteral("onboarding-sheet"));

    view->closeButton()->click();
    EXPECT_EQ(offer.sheet(), nullptr);
    EXPECT_EQ(storedStamp(), Onboarding::stamp());

    // The status is still notAsked, so the missing sheet cannot be put down to nothing needing
    // attention.
    offer.maybeShow(0);
    waitForTheLook();
    EXPECT_EQ(offer.sheet(), nullptr);
}

TEST_F(OnboardingTest, OfferWaitsForAnOpenQuestionAndSkipsAHiddenWindow)
{
    QuietFocusWindow window;
    window.resize(600, 640);
    window.show();
    setStatus(Notifier::Status::notAsked);
    auto* question =
        new QMessageBox(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Ok, &window);
    question->setWindowModality(Qt::WindowModal);
    question->show();
    OnboardingOffer offer(&window, m_notifier, m_login, lookDelayMs);
    offer.maybeShow(0);
    // Lets the look happen while the question is open; checking at once would pass even if the
    // offer ignored the question.
    waitForTheLook();
    EXPECT_EQ(offer.sheet(), nullptr);
    question->close();
    // No second maybeShow() is made: the offer itself keeps waiting and shows the sheet once the
    // question is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return offer.sheet() != nullptr; }));
    // Rejecting the dialog counts as a dismissal, just like its close button.
    offer.sheet()->reject();
    EXPECT_EQ(storedStamp(), Onboarding::stamp());

    // A window closed to the menu bar gets no offer this launch.
    QSettings(UserDefaults::filePath(), QSettings::IniFormat).clear();
    window.hide();
    offer.maybeShow(0);
    waitForTheLook();
    EXPECT_EQ(offer.sheet(), nullptr);
}

TEST_F(OnboardingTest, NothingNeededMeansNoOfferAndNothingStored)
{
    QuietFocusWindow window;
    window.show();
    setStatus(Notifier::Status::allowed);
    OnboardingOffer offer(&window, m_notifier, m_login, lookDelayMs);
    offer.maybeShow(0);
    // Answers any probe still pending after maybeShow(), keeping the status at allowed.
    m_server.answer();
    waitForTheLook();
    EXPECT_EQ(offer.sheet(), nullptr);
    // Having nothing to offer is not a dismissal, so the sheet can still be offered later for the
    // same stamp.
    EXPECT_TRUE(storedStamp().isEmpty());
}
