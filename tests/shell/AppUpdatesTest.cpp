/*
 * Checks that two ways to an update page, the update window's opener and the daily check, pass
 * through StandardMenus::openUrl and fall back to an alert when it fails. The fixture swaps that
 * hook and the alert presenter for recorders. The test takes each road in turn and compares the
 * recorded address and alert with the page's own.
 */
#include "shell/AppUpdates.h"
#include "menus/StandardMenus.h"
#include "support/TestEnv.h"
#include "ui/Alerts.h"
#include "update/UpdateChecker.h"

namespace {

// The update pages open as the menus' pages do: where nothing opens one, its address is shown.
class AppUpdatesTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        StandardMenus::openUrl = [this](const QUrl& url) {
            m_opened << url;
            // False reports that nothing opened the page, which is the case that must lead to the
            // alert.
            return false;
        };
        Alerts::setPresenterForTesting([this](const AlertContent& content) {
            m_alerts << content;
            return 0;
        });
    }
    void TearDown() override
    {
        // The recorder captured this fixture, so it must not stay in the static hook after the
        // fixture is gone.
        StandardMenus::openUrl = [](const QUrl&) { return true; };
        Alerts::setPresenterForTesting({});
        TempHomeTest::TearDown();
    }

    QList<QUrl> m_opened;
    QList<AlertContent> m_alerts;
};

} // namespace

TEST_F(AppUpdatesTest, AnUpdatePageNothingOpensShowsItsAddress)
{
    const QUrl page(QStringLiteral("https://example.invalid/apps/tavrel/1.3/"));
    const struct {
        const char* name;
        std::function<void()> open;
        QUrl url;
    } roads[] = {
        {"the update window", [&page] { AppUpdates::shared().prompt().services().opener(page); }, page},
        {"the daily check's page", [] { UpdateChecker::shared().openPage(); }, UpdateChecker::pageURL()},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        // Emptied for each road, so that one alert means one from this road.
        m_opened.clear();
        m_alerts.clear();
        road.open();
        EXPECT_EQ(m_opened, QList<QUrl>{road.url});
        ASSERT_EQ(m_alerts.size(), 1);
        EXPECT_TRUE(m_alerts.first().informative.contains(road.url.toDisplayString()));
        EXPECT_TRUE(m_alerts.first().selectable);
    }
}
