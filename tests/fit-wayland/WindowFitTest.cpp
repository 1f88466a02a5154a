// Every window on a 1280x720 Wayland output, whose compositor keeps a panel it tells the client
// nothing of: each, with the title bar drawn in it, fits inside the room kept for a panel, also
// with a very long title; and a window given the size of its content gives its content that size.
#include "shell-wayland/WaylandWindowTest.h"

#include "graphs/GraphWindows.h"
#include "menus/StandardMenus.h"
#include "menus/StandardReleaseNotesView.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/MainMenu.h"
#include "shell/SettingsWindow.h"
#include "ui/Alerts.h"
#include "ui/DimMinutesMenu.h"
#include "ui/DrawnFrame.h"
#include "ui/FixedWindowState.h"
#include "ui/PopupSpan.h"
#include "ui/ScreenRoom.h"
#include "ui/TitleBar.h"
#include "update/UpdateChecker.h"
#include "updatewindow/UpdateModel.h"
#include "updatewindow/UpdateWindow.h"

#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QUuid>
#include <QWindow>

#include <functional>
#include <memory>
#include <ostream>

namespace {

class WindowFitTest;

struct Case {
    const char* name;
    std::function<QWidget*(WindowFitTest&)> show;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

QString longTitle()
{
    return QStringLiteral("とても長い名前のアプリケーションが終わるまで").repeated(8);
}

class WindowFitTest : public WaylandWindowTest, public ::testing::WithParamInterface<Case> {
public:
    QWidget* mainWindow()
    {
        makeModel();
        MainWindow::Options options(screens(m_notifier));
        options.hooks.quit = [] {};
        m_window = std::make_unique<MainWindow>(model(), options);
        m_menu = std::make_unique<MainMenu>(model(), MainMenu::Hooks{});
        m_window->setMenuBar(m_menu->menuBar());
        m_window->showWindow();
        return m_window.get();
    }
    QWidget* settingsWindow()
    {
        makeModel();
        m_settings = std::make_unique<SettingsWindowHost>(
            model(), SettingsWindow::Options{{m_login, m_push, m_notifier, m_checker, m_apps}, std::nullopt});
        m_settings->showSettings();
        return m_settings->window();
    }
    QWidget* graphWindow()
    {
        makeModel();
        const QUuid id = QUuid::createUuid();
        m_samples->begin(id);
        GraphWindows::show(*m_samples, id, longTitle());
        return GraphWindows::makeWindow(*m_samples, id, QString());
    }
    QWidget* own(QWidget* window)
    {
        m_own.reset(window);
        m_own->show();
        return window;
    }
    QWidget* box(std::unique_ptr<QMessageBox> made)
    {
        m_box = std::move(made);
        m_box->show();
        return m_box.get();
    }
    QWidget* helpWindow()
    {
        writeFile(home() + QStringLiteral("/page.html"), "<p>help</p>");
        return own(StandardMenus::makeHelpWindow(QUrl::fromLocalFile(home() + QStringLiteral("/page.html")), {}));
    }
    QWidget* updateWindow()
    {
        auto* model = new UpdateModel(UpdateServices::withSystemDefaults({}), QStringLiteral("OV Tavrel"),
                                      QStringLiteral("1.22"), {}, std::nullopt,
                                      UpdateModel::Phase::failed(QStringLiteral("失敗"), QStringLiteral("理由")));
        return own(UpdateWindow::makeWindow(model));
    }

protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WaylandWindowTest::SetUp();
        static const bool watched = [] {
            DrawnFrame::watchApplication();
            FixedWindowState::watchApplication();
            return true;
        }();
        (void)watched;
    }
    void TearDown() override
    {
        WaylandFrames::settle();
        m_box.reset();
        m_own.reset();
        m_settings.reset();
        WaylandWindowTest::TearDown();
        m_menu.reset();
    }

    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<MainMenu> m_menu;
    std::unique_ptr<SettingsWindowHost> m_settings;
    std::unique_ptr<QMessageBox> m_box;
    std::unique_ptr<QWidget> m_own;
};

const Case cases[] = {
    {"mainWindow", &WindowFitTest::mainWindow},
    {"settingsWindow", &WindowFitTest::settingsWindow},
    {"graphWindowWithALongTitle", &WindowFitTest::graphWindow},
    {"helpWindow", &WindowFitTest::helpWindow},
    {"releaseNotes", [](WindowFitTest& t) { return t.own(StandardMenus::makeReleaseNotesWindow({})); }},
    {"updateWindow", &WindowFitTest::updateWindow},
    {"aboutBoxOfALongName",
     [](WindowFitTest& t) { return t.box(StandardMenus::aboutBox(longTitle(), QStringLiteral("1.22"))); }},
    {"messageBoxWithALongTitle",
     [](WindowFitTest& t) {
         return t.box(Alerts::messageBox({QStringLiteral("削除しますか？"),
                                          QStringLiteral("取り消せません。"),
                                          {QStringLiteral("キャンセル"), QStringLiteral("削除")},
                                          0,
                                          false,
                                          longTitle()}));
     }},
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

INSTANTIATE_TEST_SUITE_P(Windows, WindowFitTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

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
