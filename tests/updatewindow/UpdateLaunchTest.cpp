/*
 * Checks what a launch does when the version has grown since the last one: the bundle's version is
 * compared with the stored one, stored in its place, and announced by an alert a little later. The
 * fixture installs a temporary bundle and collects alerts in m_alerts instead of showing them.
 * Tests start a launch through beginLaunch. Because an alert comes late, a test that expects none
 * must call settle before it looks at the list.
 */
#include "update/AppInfoForUpdate.h"
#include "updatewindow/UpdatePrompt.h"

#include "UpdateTestSupport.h"
#include "ui/Alerts.h"

namespace {

// The tests write and read the stored version under this key directly, so a renamed key in the
// application makes them fail.
const QString lastKey = QStringLiteral("updatePrompt.lastLaunchedVersion");

class UpdateLaunchTest : public UpdateDefaultsTest {
protected:
    void SetUp() override
    {
        UpdateDefaultsTest::SetUp();
        Alerts::setPresenterForTesting([this](const AlertContent& content) {
            m_alerts << content;
            return 0;
        });
        // Needs the base SetUp before it, as the bundle is written below home().
        installVersion(QStringLiteral("<string>1.23</string>"));
    }
    void TearDown() override
    {
        // The presenter captures this fixture, so it must be taken out before the fixture is gone.
        Alerts::setPresenterForTesting({});
        qunsetenv("UPDATE_PROMPT_TEST_COMPLETED_FROM");
        qunsetenv("UPDATE_PROMPT_SNAPSHOT");
        UpdateDefaultsTest::TearDown();
    }

    // A replaceable copy in ~/Applications with this short version value.
    void installVersion(const QString& value)
    {
        // The value is a whole plist element, which lets a test pass one of another type. The two
        // names differ, so the alert text shows that the display name Tav is used and not Tavrel.
        AppBundle::setPathForTesting(makeBundle(QStringLiteral("Applications/Tavrel.app"),
                                                QStringLiteral("<key>CFBundleName</key><string>Tavrel</string>"
                                                               "<key>CFBundleDisplayName</key><string>Tav</string>"
                                                               "<key>CFBundleShortVersionString</key>") +
                                                    value));
    }
    QVariant last() const { return defaults()->value(lastKey); }
    // The prompt of a launch, with these texts.
    static bool beginLaunch(UpdateTexts texts = UpdateTexts())
    {
        // The prompt is destroyed on return, while its alert is still to come, so the announcement
        // must not depend on the prompt object.
        UpdatePrompt prompt({{{}, {}, std::move(texts), {}, {}, std::nullopt},
                             [](const UpdateWindow::Request&) {},
                             [](const UpdateFeed::Feed&, const QString&) {},
                             {}});
        return prompt.beginLaunch();
    }
    // The alert comes 0.8 seconds later. A launch that does announce, begun now, is announced after
    // any alert an earlier launch had on its way: once it is there, nothing else comes.
    void settle()
    {
        const QString mark = QStringLiteral("settled");
        // With this switch a launch announces even without a growth and leaves the stored version
        // alone, so settle does not disturb what the tests check.
        qputenv("UPDATE_PROMPT_TEST_COMPLETED_FROM", "x");
        EXPECT_FALSE(beginLaunch(UpdateTexts([mark](const QString&) { return mark; })));
        qunsetenv("UPDATE_PROMPT_TEST_COMPLETED_FROM");
        // Searched anew at each call, because alerts that arrive while waiting can move the list's
        // elements and make an older iterator invalid.
        const auto marked = [&] {
            return std::find_if(m_alerts.begin(), m_alerts.end(),
                                [&](const AlertContent& alert) { return alert.message == mark; });
        };
        ASSERT_TRUE(TestEnv::waitUntil([&] { return marked() != m_alerts.end(); }));
        // Removes the marked alert, so that whatever is left came from the launches under test.
        m_alerts.erase(marked());
    }

    QList<AlertContent> m_alerts;
};

TEST_F(UpdateLaunchTest, VersionFromTheBundle)
{
    EXPECT_EQ(AppInfoForUpdate::version(), QStringLiteral("1.23"));
    // A version that is not a string is not converted: the integer 5 gives a question mark, just
    // as a missing bundle does.
    installVersion(QStringLiteral("<integer>5</integer>"));
    EXPECT_EQ(AppInfoForUpdate::version(), QStringLiteral("?"));
    AppBundle::setPathForTesting(home() + QStringLiteral("/none.app"));
    EXPECT_EQ(AppInfoForUpdate::version(), QStringLiteral("?"));
}

TEST_F(UpdateLaunchTest, AnUpdateIsAnnouncedALittleLater)
{
    defaults()->setValue(lastKey, QStringLiteral("1.22"));
    EXPECT_FALSE(
        beginLaunch(UpdateTexts([](const QString& key) { return QStringLiteral("«") + key + QStringLiteral("»"); })));
    // The new version is stored during the launch itself, before the alert appears.
    EXPECT_EQ(last(), QStringLiteral("1.23"));
    EXPECT_TRUE(
        TestEnv::logLines().contains(QStringLiteral("UpdatePrompt: 1.22 から 1.23 へのアップデートが完了しました")));
    EXPECT_TRUE(m_alerts.isEmpty());
    ASSERT_TRUE(TestEnv::waitUntil([this] { return !m_alerts.isEmpty(); }));
    // The marks around the text show that it went through the given lookup. In the second text the
    // name and version are filled in after it.
    EXPECT_EQ(m_alerts.first().message, QStringLiteral("«アップデートが完了しました»"));
    EXPECT_EQ(m_alerts.first().informative, QStringLiteral("«Tavはバージョン 1.23 になりました。»"));
}

TEST_F(UpdateLaunchTest, NothingIsShownWithoutAGrowth)
{
    const struct {
        const char* name;
        std::optional<QString> before;
    } cases[] = {
        {"first launch", std::nullopt}, {"same", QStringLiteral("1.23")}, {"downgrade", QStringLiteral("1.30")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without a stored version, so the first one really is a first launch.
        defaults()->remove(lastKey);
        if (c.before)
            defaults()->setValue(lastKey, *c.before);
        EXPECT_FALSE(beginLaunch());
        // The running version is stored in all three cases, also when it is lower: after the
        // downgrade 1.30 becomes 1.23.
        EXPECT_EQ(last(), QStringLiteral("1.23"));
    }
    // One call is enough for the three launches, since its own alert is begun after them.
    settle();
    EXPECT_TRUE(m_alerts.isEmpty());
}

TEST_F(UpdateLaunchTest, CopiesThatCannotReplaceThemselvesAndSnapshotsRecordNothing)
{
    // Lower than both 2.0 and 1.23, so the version has grown in either launch and something else
    // must keep it from being recorded.
    defaults()->setValue(lastKey, QStringLiteral("1.0"));
    AppBundle::setPathForTesting(
        makeBundle(QStringLiteral("Volumes/Disk/Tavrel.app"),
                   QStringLiteral("<key>CFBundleShortVersionString</key><string>2.0</string>")));
    EXPECT_FALSE(beginLaunch());
    installVersion(QStringLiteral("<string>1.23</string>"));
    qputenv("UPDATE_PROMPT_SNAPSHOT", "/dev/null");
    EXPECT_FALSE(beginLaunch());
    settle();
    EXPECT_EQ(last(), QStringLiteral("1.0"));
    EXPECT_TRUE(m_alerts.isEmpty());
}

TEST_F(UpdateLaunchTest, TheTestSwitchShowsTheAlertAndRecordsNothing)
{
    // Equal to the running version, so the alert can come from the switch alone.
    defaults()->setValue(lastKey, QStringLiteral("1.23"));
    qputenv("UPDATE_PROMPT_TEST_COMPLETED_FROM", "x");
    EXPECT_FALSE(beginLaunch());
    ASSERT_TRUE(TestEnv::waitUntil([this] { return !m_alerts.isEmpty(); }));
    EXPECT_EQ(m_alerts.first().informative, QStringLiteral("Tavはバージョン 1.23 になりました。"));
    EXPECT_EQ(last(), QStringLiteral("1.23"));
    EXPECT_FALSE(UpdateLaunch::isSnapshotting());
    qputenv("UPDATE_PROMPT_SNAPSHOT", "");
    EXPECT_FALSE(UpdateLaunch::isSnapshotting());
}

} // namespace
