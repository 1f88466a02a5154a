// The delegate's appearance: "auto" follows the desktop's colour scheme, "light" and "dark" do not.
#include "WindowHarness.h"

#include "model/ConfigStore.h"
#include "shell/AppDelegate.h"
#include "support/FakeColorScheme.h"
#include "support/RecordingTrayBackend.h"
#include "ui/Alerts.h"
#include "ui/AppearanceState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Starts a real AppDelegate against a fake desktop scheme and reads the outcome from the
// process-wide AppearanceState. A test calls launch first, then either turns the desktop through
// m_desktop or edits the settings through the delegate's model.
class AppDelegateAppearanceTest : public WindowHarness {
protected:
    void SetUp() override
    {
        WindowHarness::SetUp();
        // The start-up asks the shared notifier, which keeps its server for the process.
        static QuietNotifications server;
        Notifications::setShared(&server);
        setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
                {QStringLiteral("TAVREL_TEST_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/version.json")}});
        // Alerts are answered with 0 at once instead of being shown, so one raised during start-up
        // cannot hold the test up.
        Alerts::setPresenterForTesting([](const AlertContent&) { return 0; });
    }
    void TearDown() override
    {
        // The delegate goes first, while the presenter and the shared notifier it was started with
        // are still set.
        m_delegate.reset();
        Alerts::setPresenterForTesting({});
        Notifications::setShared(nullptr);
        WindowHarness::TearDown();
    }

    // Starts a delegate whose desktop prefers dark or not; the look before is the other one, so
    // that a start-up that sets nothing shows.
    AppDelegate& launch(AppAppearance appearance, bool desktopDark, Appearance before)
    {
        // A test may launch several times; the previous delegate is gone before the settings and
        // the shared look are changed for the next one.
        m_delegate.reset();
        Settings settings;
        settings.appearance = appearance;
        settings.checkUpdates = false;
        // Saved before the delegate is built: the appearance is not among its options, so the
        // stored settings are its only way in.
        ConfigStore::save(settings);
        auto desktop = std::make_unique<FakeColorScheme>();
        desktop->dark = desktopDark;
        // Taken before the pointer moves into the options, after which `desktop` is null. It must
        // not be used once the delegate has been reset.
        m_desktop = desktop.get();
        AppDelegate::Options options;
        options.arguments = {QStringLiteral("tavrel"), QStringLiteral("--hidden")};
        options.services = services();
        options.tray = std::make_unique<RecordingTrayBackend>(m_tray);
        options.colorScheme = std::move(desktop);
        options.exit = [](int) {};
        AppearanceState::shared().setAppearance(before);
        m_delegate = std::make_unique<AppDelegate>(std::move(options));
        m_delegate->applicationDidFinishLaunching();
        return *m_delegate;
    }
    static Appearance shown() { return AppearanceState::shared().appearance(); }

    std::shared_ptr<RecordingTrayBackend::Record> m_tray = std::make_shared<RecordingTrayBackend::Record>();
    std::unique_ptr<AppDelegate> m_delegate;
    FakeColorScheme* m_desktop = nullptr; // the delegate's
};

} // namespace

TEST_F(AppDelegateAppearanceTest, AutoFollowsTheDesktopWhileLightAndDarkStay)
{
    using enum Appearance;
    const struct {
        const char* what;
        AppAppearance setting;
        bool desktopDark;
        Appearance atStart;
        Appearance afterTheDesktopTurns;
    } cases[] = {
        {"auto on a dark desktop", AppAppearance::automatic, true, dark, light},
        {"auto on a light desktop", AppAppearance::automatic, false, light, dark},
        {"light on a dark desktop", AppAppearance::light, true, light, light},
        {"dark on a light desktop", AppAppearance::dark, false, dark, dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The look before is the opposite of the one expected: the first row expects dark and so
        // begins light.
        launch(c.setting, c.desktopDark, c.atStart == dark ? light : dark);
        EXPECT_EQ(shown(), c.atStart);
        m_desktop->setPrefersDark(!c.desktopDark);
        EXPECT_EQ(shown(), c.afterTheDesktopTurns);
    }
}

// A change of the setting takes the desktop's look of that moment; leaving "auto" stops following.
TEST_F(AppDelegateAppearanceTest, ChangingTheSettingTakesTheDesktopsLookOfThatMoment)
{
    // The setting is light while both the desktop and the look before are dark, so light can only
    // come from the setting, and the later dark only from the desktop.
    AppDelegate& d = launch(AppAppearance::light, true, Appearance::dark);
    ASSERT_EQ(shown(), Appearance::light);
    d.model().editSettings([](Settings& s) { s.appearance = AppAppearance::automatic; });
    EXPECT_EQ(shown(), Appearance::dark);

    d.model().editSettings([](Settings& s) { s.appearance = AppAppearance::light; });
    EXPECT_EQ(shown(), Appearance::light);
    // The desktop is dark already, so it turns light and back to dark; a delegate still following
    // would end on dark.
    m_desktop->setPrefersDark(false);
    m_desktop->setPrefersDark(true);
    EXPECT_EQ(shown(), Appearance::light);
}
