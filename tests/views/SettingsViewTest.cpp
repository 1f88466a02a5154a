/*
 * Builds the settings screen on a test model, works its controls by simulated clicks, and checks
 * what the widgets show against what reaches the model, the stored settings and the services. The
 * fixture owns the services and hands them to the view, so a test can change a service behind the
 * view's back and see whether the screen follows. A test that needs state in place first creates
 * the model itself; makeView then builds the screen on it, and general() reaches into the general
 * tab. Several hooks are process-wide (alert box, login opener, snapshot environment, bundle
 * path), so each test installs what it needs and the teardown resets them.
 */
#include "FakeNotifications.h"
#include "ViewTest.h"

#include "model/AppInfo.h"
#include "model/ConfigStore.h"
#include "model/L.h"
#include "model/Snapshot.h"
#include "platform/AppBundle.h"
#include "platform/UserDefaults.h"
#include "presets/PresetListRow.h"
#include "presets/PresetsTab.h"
#include "services/LoginItem.h"
#include "services/Notifier.h"
#include "services/PushSender.h"
#include "ui/ActionButton.h"
#include "ui/Alerts.h"
#include "ui/SubmitField.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"
#include "update/UpdateChecker.h"
#include "views/AutoInstallRow.h"
#include "views/CautionLine.h"
#include "views/FieldNote.h"
#include "views/GeneralSettings.h"
#include "views/NotifySettings.h"
#include "views/SettingsView.h"
#include "views/UpdateStatus.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The view gets references to the model and to the members below, so it must go before them. The
// teardown does this explicitly, and the declaration order backs it up.
class SettingsViewTest : public ViewTest {
protected:
    // The order matters: the view goes first because it uses the services and the hooks, then
    // queued pool work is waited for so that none of it runs on into the next test. The presenter
    // and opener hooks may hold lambdas that capture locals of a finished test body, so they are
    // cleared here before anything can call them again.
    void TearDown() override
    {
        m_view.reset();
        QThreadPool::globalInstance()->waitForDone();
        Alerts::setPresenterForTesting(nullptr);
        LoginItem::setOpenerForTesting(nullptr);
        Snapshot::setEnvForTesting(std::nullopt);
        AppBundle::setPathForTesting(QString());
        ViewTest::TearDown();
    }

    // Creates the model unless the test already did so through useModel(), then builds the view
    // and takes a grab under the given name. State that the view should find when it is built must
    // therefore be set before this call.
    SettingsView& makeView(const QString& shot)
    {
        if (!m_hasModel)
            makeModel();
        m_hasModel = true;
        m_view = std::make_unique<SettingsView>(model(),
                                                SettingsView::Services{m_login, m_push, m_notifier, m_checker, m_apps});
        WidgetShots::grab(m_view.get(), shot);
        return *m_view;
    }
    // Dereferences the view, so makeView must have run first.
    GeneralSettings& general() { return *m_view->general(); }

    // Runs that end at once, each recorded in the history.
    void recordRuns(int count)
    {
        // Each pass goes the full way from setup to running, to finished and back to setup,
        // because the next start begins from the setup screen. If a start is refused, the failure
        // message prints the title of the setup summary, which tells why.
        for (int i = 0; i < count; ++i) {
            model().setChoice(QStringLiteral("1"));
            model().start();
            EXPECT_EQ(model().phase(), Phase::running) << model().setupSummary(m_time).title.toStdString();
            model().finish(FinishReason::user);
            model().backToSetup();
        }
    }
    // The application folder moved to `folder`; its contents stay the build's, so texts are found.
    void placeBundle(const QString& folder)
    {
        // The contents path is read before the override is set, since afterwards AppBundle::path()
        // would name the new bundle, whose own Contents is the link being made.
        const QString contents = QDir(AppBundle::path()).filePath(QStringLiteral("Contents"));
        const QString bundle = folder + QStringLiteral("/Tavrel.app");
        ASSERT_TRUE(QDir().mkpath(bundle));
        // Linking fails if the name already exists, so each folder can be used once per temporary
        // directory. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(QFile::link(contents, bundle + QStringLiteral("/Contents")));
        AppBundle::setPathForTesting(bundle);
    }
    // For tests that change the model before the view exists; the flag keeps makeView from
    // replacing that model with a fresh one.
    void useModel()
    {
        makeModel();
        m_hasModel = true;
    }

    // Must stay above the notifier, which is constructed from a reference to it.
    FakeNotifications m_server;
    Notifier m_notifier{m_server};
    PushSender m_push;
    LoginItem m_login;
    UpdateChecker m_checker;
    bool m_hasModel = false;
    // Declared last, so it is destroyed before the services it refers to even if the teardown did
    // not reset it.
    std::unique_ptr<SettingsView> m_view;
};

// Null counts as not shown, so a note that was never created passes the same check as a hidden
// one. isVisible() also needs every ancestor to be visible, so a widget on a hidden tab page is
// not shown either.
bool shown(const QWidget* widget)
{
    return widget && widget->isVisible();
}

} // namespace

TEST_F(SettingsViewTest, TabBarShowsTheControllersTabAndEveryTabIsEquallyWide)
{
    SettingsView& view = makeView(QStringLiteral("settings-general"));
    const SettingsTab tabs[] = {SettingsTab::general, SettingsTab::presets, SettingsTab::notify};
    EXPECT_EQ(view.tabButton(SettingsTab::general)->text(), QStringLiteral("一般"));
    EXPECT_EQ(view.tabButton(SettingsTab::presets)->text(), QStringLiteral("プリセット"));
    EXPECT_EQ(view.tabButton(SettingsTab::notify)->text(), QStringLiteral("通知"));
    EXPECT_EQ(view.tabButton(SettingsTab::general)->x(), 24);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. A tab at 24 that is 40
    // wide ends at 63, so the next one starts at 63 + 1 + 22 = 86.
    EXPECT_EQ(view.tabButton(SettingsTab::presets)->x(),
              view.tabButton(SettingsTab::general)->geometry().right() + 1 + 22);

    // Each pass looks at all three tabs, so a tab that stays selected or a page that stays visible
    // after the switch is caught as well.
    for (const SettingsTab shownTab : tabs) {
        SCOPED_TRACE(rawValue(shownTab).toStdString());
        model().setSettingsTab(shownTab); // as another screen asks for it
        WidgetShots::grab(&view, QStringLiteral("settings-") + rawValue(shownTab));
        for (const SettingsTab tab : tabs) {
            const bool selected = tab == shownTab;
            EXPECT_EQ(shown(view.page(tab)), selected);
            EXPECT_EQ(view.tabButton(tab)->isSelected(), selected);
            EXPECT_EQ(view.tabButton(tab)->font(), selected ? UIType::bodyBold() : UIType::body());
        }
        // The pages share the width of the presets tab, so switching tabs changes the height of
        // the window but not its width.
        EXPECT_EQ(view.page(shownTab)->width(), PresetsTab::totalWidth);
        EXPECT_EQ(view.width(), PresetsTab::totalWidth);
        EXPECT_EQ(view.page(shownTab)->y(), view.tabBar()->geometry().bottom() + 1);
        EXPECT_EQ(view.height(), view.tabBar()->height() + view.page(shownTab)->height());
    }

    // The loop ended on the notify tab, so this click is a real change and shows that the button
    // writes to the model, the opposite direction from the loop.
    QTest::mouseClick(view.tabButton(SettingsTab::presets), Qt::LeftButton);
    EXPECT_EQ(model().settingsTab(), SettingsTab::presets);
    // pixelSize() is -1 for a font set in points. The expected height is then 0 and the check
    // fails, so the font has to be defined in pixels.
    EXPECT_EQ(view.tabButton(SettingsTab::presets)->height(),
              UIType::bodyBold().pixelSize() > 0 ? QFontMetrics(UIType::bodyBold()).height() + 20 : 0);
}

TEST_F(SettingsViewTest, PresetsTabListsThePresetsByName)
{
    // One preset is added before the view is built and one after, which covers both the first
    // filling of the list and its update while it is open.
    useModel();
    model().addPreset(QStringLiteral("会議"), QStringLiteral("coffee"), RunSpec(), nullptr);
    model().setSettingsTab(SettingsTab::presets);
    SettingsView& view = makeView(QStringLiteral("settings-presets-list"));
    // The ampersand could be taken for a keyboard mnemonic and the tag for rich text; both must
    // come through as plain characters. This later preset is expected in row 0, above the earlier
    // one.
    model().addPreset(QStringLiteral("発表 & <b>"), QStringLiteral("coffee"), RunSpec(), nullptr);
    ASSERT_EQ(view.presets()->rows().size(), 2);
    EXPECT_EQ(view.presets()->rows().at(0)->preset().displayName(), QStringLiteral("発表 & <b>"));
    EXPECT_EQ(view.presets()->rows().at(0)->accessibleName(), QStringLiteral("発表 & <b>"));
    EXPECT_EQ(view.presets()->rows().at(1)->preset().name, QStringLiteral("会議"));
}

TEST_F(SettingsViewTest, WhileBusyTheGeneralTabWaitsButTheBarDoesNot)
{
    useModel();
    model().setLidGuard(true); // the administrator step is pending
    ASSERT_TRUE(model().isBusy());
    SettingsView& view = makeView(QStringLiteral("settings-busy"));
    EXPECT_FALSE(general().isEnabled());
    // isEnabledTo() ignores the state of the view itself, so the choice must be disabled by
    // something below the view. That leaves the tab bar usable, as the next check shows.
    EXPECT_FALSE(general().appearanceChoice()->isEnabledTo(&view));
    EXPECT_TRUE(view.tabButton(SettingsTab::notify)->isEnabled());
    // Answering the pending step ends the busy state, and the tab must come back without being
    // rebuilt.
    m_lid.completeStart(AdminResult::ok());
    EXPECT_TRUE(general().isEnabled());
}

TEST_F(SettingsViewTest, ChoicesAreWrittenIntoTheSavedSettingsAtOnce)
{
    SettingsView& view = makeView(QStringLiteral("settings-choices"));
    // Segments are addressed by position: here 2 is dark, and below 0 is quit, 3 is 300 seconds
    // for the open interval and 0 is off for the closed one. Reordering a choice breaks these
    // lines first.
    QTest::mouseClick(general().appearanceChoice()->segments().at(2), Qt::LeftButton);
    QTest::mouseClick(general().closeChoice()->segments().at(0), Qt::LeftButton);
    QTest::mouseClick(general().openIntervalChoice()->segments().at(3), Qt::LeftButton);
    QTest::mouseClick(general().closedIntervalChoice()->segments().at(0), Qt::LeftButton);
    QTest::mouseClick(general().checkUpdatesToggle(), Qt::LeftButton);

    // Read back from the store and not from the model, so a change that stayed in memory would
    // fail here.
    const Settings saved = ConfigStore::load();
    EXPECT_EQ(saved.appearance, AppAppearance::dark);
    EXPECT_EQ(saved.closeAction, CloseAction::quit);
    EXPECT_EQ(saved.infoOpenSeconds, 300);
    EXPECT_EQ(saved.infoClosedSeconds, 0);
    EXPECT_FALSE(saved.checkUpdates);
    EXPECT_EQ(model().settings().appearance, AppAppearance::dark);

    // A change made elsewhere shows at once.
    model().editSettings([](Settings& s) { s.appearance = AppAppearance::light; });
    EXPECT_EQ(general().appearanceChoice()->selectedIndexes(), QList<int>{1});
    (void)view;
}

TEST_F(SettingsViewTest, IntervalsAreLabelledInMinutesSecondsOrOff)
{
    // Zero is a word of its own, lengths below a minute are given in seconds, and whole minutes
    // are divided out: 300 / 60 gives 5.
    EXPECT_EQ(GeneralSettings::intervalLabel(0), QStringLiteral("オフ"));
    EXPECT_EQ(GeneralSettings::intervalLabel(30), QStringLiteral("30秒"));
    EXPECT_EQ(GeneralSettings::intervalLabel(60), QStringLiteral("1分"));
    EXPECT_EQ(GeneralSettings::intervalLabel(300), QStringLiteral("5分"));
    makeView(QStringLiteral("settings-intervals"));
    EXPECT_EQ(general().openIntervalChoice()->segments().at(1)->text(), QStringLiteral("30秒"));
    // The two interval choices do not offer the same steps: 300 seconds is segment 2 here but
    // segment 3 in the open interval.
    EXPECT_EQ(general().closedIntervalChoice()->segments().at(2)->text(), QStringLiteral("5分"));
}

TEST_F(SettingsViewTest, HistoryIsClearedOnlyWhenConfirmedAndTrimmedToTheNewLimit)
{
    QList<AlertContent> asked;
    // The presenter captures this by reference, so setting it to 1 further down changes the answer
    // to the next question without installing a new presenter.
    int answer = 0; // the cancel button
    Alerts::setPresenterForTesting([&](const AlertContent& content) {
        asked << content;
        return answer;
    });
    makeView(QStringLiteral("settings-history-empty"));
    EXPECT_FALSE(general().clearHistoryButton()->isEnabled());

    // Twelve is more than the smallest limit of 10, so the later change of the limit has something
    // to cut off.
    recordRuns(12);
    ASSERT_EQ(model().history().size(), 12);
    EXPECT_TRUE(general().clearHistoryButton()->isEnabled());
    EXPECT_EQ(general().historyChoice()->segments().at(0)->text(), QStringLiteral("10件"));

    QTest::mouseClick(general().clearHistoryButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().message, QStringLiteral("履歴を 12件すべて削除しますか？"));
    EXPECT_EQ(model().history().size(), 12);

    // Lowering the limit trims the stored runs at once, from 12 to 10, and asks nothing: the total
    // of two questions checked at the end would otherwise be three.
    QTest::mouseClick(general().historyChoice()->segments().at(0), Qt::LeftButton);
    EXPECT_EQ(model().settings().historyLimit, 10);
    EXPECT_EQ(model().history().size(), 10);

    answer = 1;
    QTest::mouseClick(general().clearHistoryButton(), Qt::LeftButton);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(model().history().isEmpty());
    EXPECT_FALSE(general().clearHistoryButton()->isEnabled());
}

TEST_F(SettingsViewTest, AuthenticationChoiceFollowsTheSensor)
{
    // No sensor: dimmed, locked, and the reason under it.
    SettingsView& view = makeView(QStringLiteral("settings-touchid-unavailable"));
    EXPECT_FALSE(general().authChoice()->isEnabled());
    EXPECT_NEAR(Themed::opacity(general().authChoice()), 0.45, 1e-6);
    EXPECT_TRUE(shown(general().unavailableNote()));
    EXPECT_EQ(general().unavailableCaution()->label()->text(), QStringLiteral("no sensor"));
    EXPECT_FALSE(shown(general().lidNote()));
    EXPECT_EQ(general().authChoice()->segments().at(0)->text(), QStringLiteral("指紋認証"));

    // Lid closed: still usable, with the line about the lid in this system's words.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        m_touchID.available = TouchIDSudo::Availability::lidClosed();
        m_touchID.enabled = on;
        model().refreshTouchIDSudo();
        WidgetShots::grab(&view, QStringLiteral("settings-touchid-lid-") +
                                     (on ? QStringLiteral("on") : QStringLiteral("off")));
        EXPECT_TRUE(general().authChoice()->isEnabled());
        EXPECT_NEAR(Themed::opacity(general().authChoice()), 1, 1e-6);
        EXPECT_FALSE(shown(general().unavailableNote()));
        EXPECT_TRUE(shown(general().lidNote()));
        // Segment 0 is the fingerprint and segment 1 the password, so the selection follows what
        // is configured even while the sensor cannot be reached.
        EXPECT_EQ(general().authChoice()->selectedIndexes(), QList<int>{on ? 0 : 1});
        const QString text = general().lidText()->text();
        EXPECT_EQ(
            text,
            L(on ? QStringLiteral("MacBook を閉じているあいだはパスワードで確認します。開けると Touch ID に戻ります")
                 : QStringLiteral("MacBook を閉じているあいだは Touch ID が使えません（開けると使えます）")));
        // The comparison above passes the expected text through L() too, so it would also hold if
        // L() returned its input unchanged. This line makes sure that the wording really was
        // replaced.
        EXPECT_FALSE(text.contains(QStringLiteral("MacBook")) || text.contains(QStringLiteral("Touch ID")));
    }
}

TEST_F(SettingsViewTest, ChoosingTheOtherConfirmationOpensTheSheetUntilTheTargetIsGone)
{
    m_touchID.available = TouchIDSudo::Availability::available();
    // The model has to exist before it can be told to read the sensor, and the view should find
    // the sensor available from the start.
    useModel();
    model().refreshTouchIDSudo();
    makeView(QStringLiteral("settings-touchid-available"));
    EXPECT_FALSE(shown(general().unavailableNote()) || shown(general().lidNote()));

    QTest::mouseClick(general().authChoice()->segments().at(0), Qt::LeftButton);
    EXPECT_EQ(model().touchIDTarget(), true);
    // The choice still shows what is configured until the change is done.
    EXPECT_EQ(general().authChoice()->selectedIndexes(), QList<int>{1});
    ASSERT_NE(general().sheet(), nullptr);
    // The sheet object exists right after the click but becomes visible through the event loop, so
    // its visibility is waited for.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return general().sheet()->isVisible(); }));
    EXPECT_TRUE(general().sheetView()->enables());
    WidgetShots::grab(general().sheet(), QStringLiteral("settings-touchid-sheet"));

    // Dismissed by the window system: the change is cancelled.
    general().sheet()->reject();
    EXPECT_FALSE(model().touchIDTarget());
    // The sheet is dropped a little after it is rejected. Without this wait the next click could
    // still meet the old one.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return general().sheet() == nullptr; }));

    // Opened again and confirmed: it closes once the controller is done.
    QTest::mouseClick(general().authChoice()->segments().at(0), Qt::LeftButton);
    ASSERT_NE(general().sheetView(), nullptr);
    // Set before confirming, so that the state read once the change is done says the fingerprint
    // is on.
    m_touchID.enabled = true;
    general().sheetView()->passwordField()->setText(QStringLiteral("pw"));
    QTest::mouseClick(general().sheetView()->confirmButton(), Qt::LeftButton);
    // While it runs, closing the sheet is refused.
    general().sheet()->reject();
    // The same reject() that cancelled the change above must leave the target set now, because the
    // password has already been handed over.
    EXPECT_TRUE(model().touchIDTarget());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return general().sheet() == nullptr; }));
    EXPECT_TRUE(model().touchIDSudo());
    EXPECT_EQ(general().authChoice()->selectedIndexes(), QList<int>{0});
}

TEST_F(SettingsViewTest, LoginSwitchShowsTheAutostartEntry)
{
    makeView(QStringLiteral("settings-login"));
    EXPECT_FALSE(general().loginToggle()->isChecked());
    EXPECT_FALSE(shown(general().loginNote()));
    QTest::mouseClick(general().loginToggle(), Qt::LeftButton);
    EXPECT_TRUE(m_login.enabled());
    EXPECT_TRUE(general().loginToggle()->isChecked());
    QTest::mouseClick(general().loginToggle(), Qt::LeftButton);
    EXPECT_FALSE(m_login.enabled());

    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/dev/null")},
                                           {QStringLiteral("TAVREL_SNAPSHOT_LOGIN"), QStringLiteral("approval")}});
    // Changing the environment tells nobody; the login item takes up the new state when it is
    // refreshed, and the view follows from there.
    m_login.refresh();
    WidgetShots::grab(m_view.get(), QStringLiteral("settings-login-approval"));
    EXPECT_TRUE(shown(general().loginNote()));
    EXPECT_TRUE(shown(general().approveButton()));
    EXPECT_EQ(general().approveButton()->text(), L(QStringLiteral("システム設定を開く")));
    EXPECT_EQ(general().loginCaution()->label()->text(), m_login.message());
}

// The approval button shows the autostart folder; where nothing can show it, a box gives its path.
TEST_F(SettingsViewTest, ApprovalButtonGivesTheFolderInABoxWhenNothingShowsIt)
{
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/dev/null")},
                                           {QStringLiteral("TAVREL_SNAPSHOT_LOGIN"), QStringLiteral("approval")}});
    makeView(QStringLiteral("settings-login-approval"));
    m_login.refresh();
    // This local hides the shown() helper for the rest of the test, so visibility cannot be
    // checked with it here.
    QList<AlertContent> shown;
    Alerts::setPresenterForTesting([&](const AlertContent& content) {
        shown << content;
        return 0;
    });
    for (const bool opens : {true, false}) {
        // Both the counter and the outcome are locals of the loop that the opener captures by
        // reference, so a new opener is installed on every pass.
        int opened = 0;
        LoginItem::setOpenerForTesting([&] {
            ++opened;
            return opens;
        });
        shown.clear();
        general().approveButton()->click();
        EXPECT_EQ(opened, 1);
        if (opens) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().message, QStringLiteral("フォルダを開けませんでした"));
        // The folder path has to be the last paragraph, after an empty line, and the text
        // selectable so that the path can be copied.
        EXPECT_TRUE(shown.first().informative.endsWith(QStringLiteral("\n\n") + LoginItem::settingsFolder()))
            << shown.first().informative.toStdString();
        EXPECT_TRUE(shown.first().selectable);
    }
}

TEST_F(SettingsViewTest, AutomaticInstallNeedsAPlaceItCanReplaceAndTheDailyCheck)
{
    QTemporaryDir places;
    placeBundle(places.filePath(QStringLiteral("Volumes/Stick"))); // a removable disk
    makeView(QStringLiteral("settings-autoinstall-outside"));
    AutoInstallRow* row = general().autoInstallRow();
    // Outside a place it can replace itself: locked whatever the daily check says.
    for (const bool check : {true, false}) {
        model().editSettings([check](Settings& s) { s.checkUpdates = check; });
        EXPECT_FALSE(row->toggle()->isEnabled());
        EXPECT_EQ(row->note()->text(), L(QStringLiteral("「アプリケーション」フォルダに入れて開いたときに使えます")));
        EXPECT_FALSE(row->note()->text().contains(QStringLiteral("「アプリケーション」")));
    }

    placeBundle(places.filePath(QStringLiteral("Applications")));
    row->refresh(); // as when the tab is shown again
    EXPECT_FALSE(row->toggle()->isEnabled());
    // With the place now suitable, the daily check is the remaining obstacle and the note names
    // it. While both stood in the way, the place was named first.
    EXPECT_EQ(row->note()->text(), QStringLiteral("「1日1回確認する」がオフのあいだは、自動でインストールしません"));

    // Unlike the move of the bundle, this change goes through the model, so the row must follow it
    // without a refresh() call.
    model().editSettings([](Settings& s) { s.checkUpdates = true; });
    WidgetShots::grab(m_view.get(), QStringLiteral("settings-autoinstall-usable"));
    EXPECT_TRUE(row->toggle()->isEnabled());
    EXPECT_FALSE(shown(row->note()));
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    // This switch is kept under its own key in the user defaults, so it is read from there and not
    // from the saved settings.
    EXPECT_TRUE(UserDefaults::open()->value(QStringLiteral("updatePrompt.autoInstall")).toBool());
    EXPECT_TRUE(row->toggle()->isChecked());
}

TEST_F(SettingsViewTest, UpdateStatusFollowsTheChecker)
{
    std::function<void(const UpdateChecker::FeedResult&)> answer;
    // The fetch keeps its callback instead of answering, so the test can look at the checking
    // state for as long as it needs and then deliver a result of its choice. It must be installed
    // before the button is clicked.
    m_checker.setFetch(
        [&](const QUrl&, std::function<void(const UpdateChecker::FeedResult&)> done) { answer = std::move(done); });
    QList<QUrl> opened;
    m_checker.setUrlOpener([&](const QUrl& url) { opened << url; });
    makeView(QStringLiteral("settings-update-idle"));
    UpdateStatus* status = general().updateStatus();
    EXPECT_EQ(status->text()->text(), L(QStringLiteral("バージョン %@"), AppInfo::version()));

    QTest::mouseClick(status->button(), Qt::LeftButton);
    EXPECT_EQ(status->text()->text(), QStringLiteral("確認しています…"));
    EXPECT_FALSE(status->button()->isEnabled());
    // Calling an empty std::function throws, so the test stops here if the click started no fetch.
    ASSERT_TRUE(answer);

    answer(UpdateChecker::Available{QStringLiteral("9.9"), QUrl(QStringLiteral("https://example.com/new"))});
    // The result may reach the checker's state through the event loop, so it is waited for before
    // the texts are read.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_checker.availableVersion().has_value(); }));
    WidgetShots::grab(m_view.get(), QStringLiteral("settings-update-available"));
    EXPECT_EQ(status->text()->text(), L(QStringLiteral("新しいバージョン %@ があります（今は %@）"),
                                        QStringLiteral("9.9"), AppInfo::version()));
    EXPECT_EQ(status->text()->color(), Theme::ink());
    EXPECT_EQ(status->button()->text(), QStringLiteral("ダウンロードのページを開く"));
    EXPECT_TRUE(status->button()->isEnabled());
    // The same button has changed its job: the first click started a check, this one opens the
    // page that came with the result. The list must hold that one address, so the first click
    // opened nothing.
    QTest::mouseClick(status->button(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/new"))});
}
