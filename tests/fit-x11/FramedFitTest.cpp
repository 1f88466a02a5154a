// Every window on a 1280x720 X screen under openbox: each opens with its whole frame, title bar
// included, inside the screen's free room, also with a very long title.
#include "fake-desktop/FakeDesktop.h"
#include "shell/WindowHarness.h"

#include "graphs/GraphWindows.h"
#include "menus/StandardMenus.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "support/TestEnv.h"
#include "ui/Alerts.h"
#include "update/UpdateChecker.h"
#include "updatewindow/UpdateModel.h"
#include "updatewindow/UpdateWindow.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>
#include <ostream>

namespace {

class FramedFitTest;

struct Case {
    const char* name;
    std::function<QWidget*(FramedFitTest&)> show;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

QString longTitle()
{
    return QStringLiteral("とても長い名前のアプリケーションが終わるまで").repeated(8);
}

class FramedFitTest : public WindowHarness, public ::testing::WithParamInterface<Case> {
public:
    QWidget* mainWindow()
    {
        MainWindow::Options options(screens(m_notifier));
        options.hooks.quit = [] {};
        m_main = std::make_unique<MainWindow>(model(), options);
        m_menu = std::make_unique<MainMenu>(model(), MainMenu::Hooks{});
        m_main->setMenuBar(m_menu->menuBar());
        m_main->placement().restore();
        m_main->showWindow();
        return m_main.get();
    }
    QWidget* settingsWindow()
    {
        m_settings = std::make_unique<SettingsWindowHost>(
            model(), SettingsWindow::Options{{m_login, m_push, m_notifier, m_checker, m_apps}, std::nullopt});
        m_settings->showSettings();
        return m_settings->window();
    }
    QWidget* graphWindow()
    {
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
        WindowHarness::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        makeModel();
    }
    void TearDown() override
    {
        m_box.reset();
        m_own.reset();
        m_settings.reset();
        m_main.reset();
        m_menu.reset();
        WindowHarness::TearDown();
    }

    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<MainMenu> m_menu;
    std::unique_ptr<SettingsWindowHost> m_settings;
    std::unique_ptr<QMessageBox> m_box;
    std::unique_ptr<QWidget> m_own;
};

const Case cases[] = {
    {"mainWindow", &FramedFitTest::mainWindow},
    {"settingsWindow", &FramedFitTest::settingsWindow},
    {"graphWindowWithALongTitle", &FramedFitTest::graphWindow},
    {"helpWindow", &FramedFitTest::helpWindow},
    {"releaseNotes", [](FramedFitTest& t) { return t.own(StandardMenus::makeReleaseNotesWindow({})); }},
    {"updateWindow", &FramedFitTest::updateWindow},
    {"aboutBoxOfALongName",
     [](FramedFitTest& t) { return t.box(StandardMenus::aboutBox(longTitle(), QStringLiteral("1.22"))); }},
    {"messageBoxWithALongTitle",
     [](FramedFitTest& t) {
         return t.box(Alerts::messageBox({QStringLiteral("削除しますか？"),
                                          QStringLiteral("取り消せません。"),
                                          {QStringLiteral("キャンセル"), QStringLiteral("削除")},
                                          0,
                                          false,
                                          longTitle()}));
     }},
};

} // namespace

TEST_P(FramedFitTest, TheWholeFrameOpensInsideTheFreeRoom)
{
    QWidget* window = GetParam().show(*this);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window->frameGeometry().top() < window->geometry().top(); }));
    // The window manager's last moves come a moment after the frame.
    QTest::qWait(400);
    const QRect room = window->screen()->availableGeometry();
    ASSERT_EQ(window->screen()->geometry().size(), QSize(1280, 720));
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(room.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

INSTANTIATE_TEST_SUITE_P(Windows, FramedFitTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });
