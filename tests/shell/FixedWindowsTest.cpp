// The windows of a fixed size offer no maximize button, and a minimize button only where the
// window may be put away.
#include "WindowHarness.h"

#include "graphs/GraphWindows.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "update/UpdateChecker.h"

#include <QTest>
#include <QUuid>

namespace {

class FixedWindowsTest : public WindowHarness {
protected:
    void TearDown() override
    {
        // The windows were built on the harness's model and notifier, so they go before the
        // harness is torn down.
        m_settings.reset();
        m_main.reset();
        WindowHarness::TearDown();
    }

    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<SettingsWindowHost> m_settings;
};

} // namespace

TEST_F(FixedWindowsTest, NoMaximizeButtonAndMinimizeOnlyWhereItMayBePutAway)
{
    makeModel();
    m_main = std::make_unique<MainWindow>(model(), MainWindow::Options(screens(m_notifier)));
    m_settings = std::make_unique<SettingsWindowHost>(
        model(), SettingsWindow::Options{{m_login, m_push, m_notifier, m_checker, m_apps}, false});
    // The caller owns the graph window; it is deleted when the test body ends, before TearDown
    // runs.
    const std::unique_ptr<QWidget> graph(GraphWindows::makeWindow(*m_samples, QUuid::createUuid(), QString()));
    const struct {
        const char* name;
        QWidget* window;
        bool minimizes;
    } cases[] = {
        {"main", m_main.get(), true},
        {"settings", &m_settings->makeSettingsWindow(), false},
        {"graph", graph.get(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.window->show();
        // windowHandle() below is null until the native window exists, so the window has to be
        // shown first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window));
        // Equal minimum and maximum sizes leave the user nothing to resize.
        EXPECT_EQ(c.window->minimumSize(), c.window->maximumSize()) << "of a fixed size";
        // Read from the native window's object, not from the widget, so these are the flags the
        // desktop is given.
        const Qt::WindowFlags flags = c.window->windowHandle()->flags();
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "no buttons beyond those asked";
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowFullscreenButtonHint);
        // The masked flag is turned into a bool to compare with the row: true for main and graph,
        // false for settings.
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimizes);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        c.window->hide();
    }
}
