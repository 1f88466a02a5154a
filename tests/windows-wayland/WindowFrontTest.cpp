// Weston lets no client raise its window, and puts each window it maps on top: a window of the
// application that is already open, covered by another, is mapped anew by every road that shows it.
#include "shell-wayland/WaylandWindowTest.h"
#include "ui-wayland/WaylandRequests.h"

#include "graphs/GraphWindows.h"
#include "menus/HelpWindow.h"
#include "menus/StandardMenus.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/SettingsWindow.h"
#include "ui/IconButton.h"
#include "ui/ShellActions.h"
#include "update/UpdateChecker.h"

#include <QApplication>
#include <QUuid>

#include <functional>

namespace {

// Windows are told apart by title alone, so the cover needs one that no window under test has.
const QString coverTitle = QStringLiteral("覆い");

// Judges by the client's own protocol requests: the toplevel made last counts as the one on top,
// so a window that comes forward shows up as a new toplevel with its title.
class WindowFrontTest : public WaylandWindowTest {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WaylandWindowTest::SetUp();
        // libwayland reads this variable when the client connects, so it must be in the
        // environment before the application starts; otherwise there are no requests to read.
        ASSERT_TRUE(qEnvironmentVariable("WAYLAND_DEBUG").contains(QLatin1String("client")));
        // Made before showWindow(), so that it is there when the main window is mapped.
        m_requests = std::make_unique<WaylandRequests>();
        showWindow();
        m_settings = std::make_unique<SettingsWindowHost>(
            model(), SettingsWindow::Options{{m_login, m_push, m_notifier, m_checker, m_apps}, std::nullopt});
        ShellActions::setShowSettings([this] { m_settings->showSettings(); });
        model().setOnShowSettings([this] { m_settings->showSettings(); });
        writeFile(home() + QStringLiteral("/page.html"), "<p>help</p>");
    }
    void TearDown() override
    {
        WaylandFrames::settle();
        // The hook is static and captures this fixture, so it is emptied before the settings host
        // it calls is gone.
        ShellActions::setShowSettings({});
        m_cover.reset();
        m_settings.reset();
        m_requests.reset();
        WaylandWindowTest::TearDown();
    }

    // The latest toplevel made; its title.
    QString topTitle() const
    {
        const QList<WaylandRequests::Toplevel> made = m_requests->toplevels();
        return made.isEmpty() ? QString() : made.constLast().title;
    }

    // Another window shown over everything, as a click on it brings it on top.
    void cover()
    {
        m_cover = std::make_unique<QWidget>();
        m_cover->setWindowTitle(coverTitle);
        m_cover->resize(900, 700);
        m_cover->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_cover.get()));
        ASSERT_EQ(topTitle(), coverTitle);
    }

    // Gets from a title in the requests back to the widget. Hidden windows are passed over, and
    // null means that no visible window has the title.
    static QWidget* windowTitled(const QString& title)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == title)
                return window;
        }
        return nullptr;
    }

    // Finds the button by its tooltip and stops at the first visible match, so one call makes one
    // click.
    void clickGear()
    {
        for (IconButton* button : m_window->findChildren<IconButton*>()) {
            if (button->isVisible() && button->toolTip().contains(QStringLiteral("設定")))
                return button->click();
        }
        ADD_FAILURE() << "no gear";
    }

    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<SettingsWindowHost> m_settings;
    std::unique_ptr<WaylandRequests> m_requests;
    std::unique_ptr<QWidget> m_cover;
};

} // namespace

TEST_F(WindowFrontTest, AWindowOpenAlreadyComesOnTopByEachRoad)
{
    // Both calls of the graph road use this one id, so the second asks for the same run's graph
    // again.
    const QUuid run = QUuid::createUuid();
    const QUrl page = QUrl::fromLocalFile(home() + QStringLiteral("/page.html"));
    const struct {
        const char* name;
        std::function<void()> show;
    } roads[] = {
        {"settings, from the menu", [this] { m_settings->showSettings(); }},
        {"settings, the gear", [this] { clickGear(); }},
        {"settings, a preset's editor", [this] { model().openPresetEditor(std::nullopt); }},
        {"graph", [this, run] { GraphWindows::show(*m_samples, run, QStringLiteral("05/10 12:00")); }},
        {"help",
         [page] {
             StandardMenus::openHelp({StandardMenus::Help::Kind::web, page, {}}, QStringLiteral("ヘルプ"));
         }},
        {"release notes", [] { StandardMenus::showReleaseNotes({}); }},
        {"main window", [this] { m_window->showWindow(); }},
    };
    // Each road is taken twice: once to open its window, and once more with the cover on top.
    // Nothing here closes the windows between roads, so a later road may find its window open at
    // the first call already.
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        road.show();
        // A road does not return its window, so it is looked up through the toplevel just made.
        QWidget* window = windowTitled(topTitle());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QString title = window->windowTitle();
        cover();
        road.show();
        // cover() left its own title as the latest, so a match here can come only from a toplevel
        // made after the second call.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return topTitle() == title; }))
            << "still covered: " << m_requests->text().right(2000).toStdString();
        // Checks the widget found before the cover came, so a second window with the same title
        // would not do in its place.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(window->isVisible());
        m_cover.reset();
        WaylandFrames::settle();
    }
}

// Weston says nothing of a minimised window and gives it no way back: it is mapped anew.
TEST_F(WindowFrontTest, AMinimisedWindowIsMappedAnew)
{
    // The count is what proves the mapping: the main window's title could already be the latest
    // from SetUp().
    const qsizetype made = m_requests->toplevels().size();
    m_window->showMinimized();
    QCoreApplication::processEvents();
    m_window->showWindow();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_requests->toplevels().size() > made; }));
    EXPECT_EQ(topTitle(), m_window->windowTitle());
}
