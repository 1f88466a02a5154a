// Every window on a 1280x720 Wayland output, whose compositor keeps a panel it tells the client
// nothing of: each, with the title bar drawn in it, fits inside the room kept for a panel, also
// with a very long title; and a window given the size of its content gives its content that size.
#include "shell-wayland/WaylandWindowTest.h"
#include "shell/WindowOpeners.h"

#include "menus/StandardReleaseNotesView.h"
#include "shell/MainMenu.h"
#include "ui/DimMinutesMenu.h"
#include "ui/DrawnFrame.h"
#include "ui/FixedWindowState.h"
#include "ui/PopupSpan.h"
#include "ui/ScreenRoom.h"
#include "ui/TitleBar.h"

#include <QMenu>
#include <QScreen>
#include <QWindow>

namespace {

using Openers = WindowOpeners<WaylandWindowTest>;

class WindowFitTest : public Openers, public ::testing::WithParamInterface<Openers::Case> {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        Openers::SetUp();
        static const bool watched = [] {
            DrawnFrame::watchApplication();
            FixedWindowState::watchApplication();
            return true;
        }();
        (void)watched;
        makeModel();
    }
    void TearDown() override
    {
        WaylandFrames::settle();
        closeAll();
        Openers::TearDown();
    }
};

} // namespace

TEST_P(WindowFitTest, TheWindowWithItsTitleBarFitsInsideTheRoom)
{
    QWidget* window = GetParam().show(*this);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(paintsTwice(*window));
    ASSERT_NE(DrawnFrame::of(*window), nullptr);
    const QScreen* screen = window->screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->geometry().size(), QSize(1280, 720));
    const QRect room = ScreenRoom::of(*screen);
    EXPECT_LT(room.height(), 720) << "room is kept for a panel the compositor does not tell of";
    // The frame is the window's own: nobody draws one around it.
    EXPECT_LE(window->frameGeometry().width(), room.width()) << window->width();
    EXPECT_LE(window->frameGeometry().height(), room.height()) << window->height();
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowFitTest, ::testing::ValuesIn(Openers::cases()),
                         [](const ::testing::TestParamInfo<Openers::Case>& param) {
                             return std::string(param.param.name);
                         });

// The release notes keep their content size under the drawn title bar: a text that fits shows no
// needless scroll.
TEST_F(WaylandWindowTest, TheReleaseNotesContentKeepsItsSizeUnderTheDrawnTitleBar)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    DrawnFrame::watchApplication();
    const std::unique_ptr<QWidget> window(StandardMenus::makeReleaseNotesWindow({}));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(paintsTwice(*window));
    const auto* view = window->findChild<StandardReleaseNotesView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(560, 520));
    EXPECT_GE(view->geometry().top(), TitleBar::barHeight);
    WaylandFrames::settle();
}

// The dimming minutes' menu near the main window's bottom opens inside the window, which is inside
// the room.
TEST_F(WaylandWindowTest, TheDimMinutesMenuOpensInsideTheMainWindow)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    DrawnFrame::watchApplication();
    PopupSpan::watchApplication();
    makeModel();
    Settings settings = model().settings();
    settings.dimWhenIdle = true;
    model().setSettings(settings);
    MainWindow::Options options(screens(m_notifier));
    options.hooks.quit = [] {};
    m_window = std::make_unique<MainWindow>(model(), options);
    MainMenu menuBar(model(), MainMenu::Hooks{});
    m_window->setMenuBar(menuBar.menuBar());
    m_window->placement().restore();
    m_window->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    ASSERT_TRUE(paintsTwice(*m_window));
    auto* minutes = m_window->findChild<DimMinutesMenu*>();
    ASSERT_NE(minutes, nullptr);
    ASSERT_TRUE(minutes->isVisible());
    QTest::mouseClick(minutes, Qt::LeftButton);
    QMenu* menu = minutes->menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    WaylandFrames::settle();
    EXPECT_TRUE(m_window->geometry().contains(menu->geometry()))
        << menu->geometry().y() << "+" << menu->height() << " in " << m_window->geometry().y() << "+"
        << m_window->height();
    menu->hide();
    WaylandFrames::settle();
    m_window.reset();
}
