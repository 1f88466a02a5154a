// On weston a window never learns where it lies: the places kept for the same screens in an X11
// session stay as they were, and nothing is stored where none was.
#include "WaylandWindowTest.h"

#include "menus/HelpWindow.h"
#include "menus/StandardMenus.h"
#include "platform/UserDefaults.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/SettingsWindow.h"
#include "shell/WindowPlacement.h"
#include "update/UpdateChecker.h"

#include <QScreen>

namespace {

class KeptPlaceTest : public WaylandWindowTest {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WaylandWindowTest::SetUp();
    }

    static QString mainKey()
    {
        return QStringLiteral("windowPositions/") + WindowPlacement::layoutKey(WindowPlacement::applicationScreens());
    }
    static QString settingsKey() { return QStringLiteral("windowFrames/") + UserDefaults::Frame::settings; }
    static std::optional<QRect> helpFrame()
    {
        return UserDefaults::frame(QString::fromLatin1(HelpWindow::autosaveName));
    }

    // The main, settings and help windows shown, each moved as a drag and a fit would move it, the
    // help window also resized.
    void showAndMoveAll()
    {
        MainWindow& window = showWindow();
        window.placement().restore();
        window.move(300, 200);
        window.placement().keepOnScreen();
        window.placement().save();

        m_settings = std::make_unique<SettingsWindowHost>(
            model(), SettingsWindow::Options{{m_login, m_push, m_notifier, m_checker, m_apps}, std::nullopt});
        m_settings->showSettings();
        SettingsWindow& settings = *m_settings->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
        settings.move(250, 150);
        settings.screenFit().fit();

        writeFile(home() + QStringLiteral("/page.html"), "<p>help</p>");
        m_help.reset(StandardMenus::makeHelpWindow(QUrl::fromLocalFile(home() + QStringLiteral("/page.html")), {}));
        m_help->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_help.get()));
        m_help->move(260, 160);
        m_help->resize(720, 520);
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        WaylandFrames::settle();
        m_help.reset();
        m_settings.reset();
        WaylandWindowTest::TearDown();
    }

    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<SettingsWindowHost> m_settings;
    std::unique_ptr<QWidget> m_help;
};

} // namespace

TEST_F(KeptPlaceTest, PlacesKeptForAnX11SessionStayAndOnlyTheRealSizeIsStored)
{
    UserDefaults::open()->setValue(mainKey(), QStringLiteral("100,120"));
    UserDefaults::setFrame(QString::fromLatin1(UserDefaults::Frame::settings), QRect(100, 120, 500, 300));
    UserDefaults::setFrame(QString::fromLatin1(HelpWindow::autosaveName), QRect(110, 130, 700, 500));
    showAndMoveAll();
    EXPECT_EQ(UserDefaults::open()->value(mainKey()).toString(), QStringLiteral("100,120"));
    const std::optional<QRect> settings = UserDefaults::frame(QString::fromLatin1(UserDefaults::Frame::settings));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->topLeft(), QPoint(100, 120));
    EXPECT_EQ(settings->size(), m_settings->window()->frameGeometry().size());
    EXPECT_EQ(helpFrame(), QRect(110, 130, 720, 520));
}

// The help window's size is its own: it is kept with the place where a new help window opens.
TEST_F(KeptPlaceTest, NoPlaceIsStoredWhereNoneWasKept)
{
    showAndMoveAll();
    EXPECT_FALSE(UserDefaults::open()->contains(mainKey()));
    EXPECT_FALSE(UserDefaults::open()->contains(settingsKey()));
    QRect opening(QPoint(), QSize(760, 680));
    opening.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_EQ(helpFrame(), QRect(opening.topLeft(), QSize(720, 520)));
}
