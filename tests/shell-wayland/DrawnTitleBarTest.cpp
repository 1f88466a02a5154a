// The title bars of the application's windows on weston, which draws none: each offers what its
// window's flags ask for, but a maximize button only where the user can change the window's size;
// there a click on it or a double click on the title maximizes the window and puts it back.
#include "WaylandWindowTest.h"

#include "graphs/GraphWindows.h"
#include "menus/StandardMenus.h"
#include "selftest/SelfTestState.h"
#include "selftest/SelfTestWindow.h"
#include "services/LoginItem.h"
#include "services/PushSender.h"
#include "shell/SettingsWindow.h"
#include "support/LoopEnd.h"
#include "ui/Alerts.h"
#include "ui/DrawnFrame.h"
#include "ui/FixedWindowState.h"
#include "ui/SheetDialog.h"
#include "ui/TitleBar.h"
#include "update/UpdateChecker.h"
#include "updatewindow/UpdateModel.h"
#include "updatewindow/UpdateWindow.h"
#include "updatewindow/UpdateWindowFrame.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QUuid>
#include <QWindow>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// Case and the fixture name each other: the fixture takes Case as its parameter type, and a Case
// holds a function that takes the fixture.
class DrawnTitleBarTest;

// One window to test. The buttons are compared exactly with those of the title bar, and resizable
// must agree with the maximize flag among them.
struct Case {
    const char* name;
    // Holds member functions of the fixture as well as lambdas. The caller only borrows the window
    // returned and must not delete it.
    std::function<QWidget*(DrawnTitleBarTest&)> show;
    TitleBar::Buttons buttons;
    bool resizable;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages;
// otherwise it would print the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Every state the window was asked for or given.
struct States : QObject {
    explicit States(QWindow& window)
    {
        // With this as the context object the connection ends when States is destroyed, so no
        // later change of state is written to a list that is gone.
        connect(&window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) { seen << state; });
    }
    // Stays true once a maximize was seen, even if the window has gone back since: nothing is
    // removed from the list.
    bool maximized() const { return seen.contains(Qt::WindowMaximized); }
    QList<Qt::WindowState> seen;
};

class DrawnTitleBarTest : public WaylandWindowTest, public ::testing::WithParamInterface<Case> {
public:
    QWidget* mainWindow() { return &showWindow(); }
    QWidget* graphWindow()
    {
        makeModel();
        // One fresh id ties the samples begun here to the graph that is shown and to the window
        // that is made.
        const QUuid id = QUuid::createUuid();
        m_samples->begin(id);
        GraphWindows::show(*m_samples, id, QStringLiteral("今日 6:00　60 分"));
        return GraphWindows::makeWindow(*m_samples, id, QString());
    }
    QWidget* settingsWindow()
    {
        makeModel();
        m_settings = std::make_unique<SettingsWindowHost>(
            model(), SettingsWindow::Options{{m_login, m_push, m_notifier, m_checker, m_apps}, std::nullopt});
        m_settings->showSettings();
        return m_settings->window();
    }
    // Takes the box over and keeps it until TearDown() or the next call; the pointer returned is
    // valid no longer than that.
    QWidget* box(std::unique_ptr<QMessageBox> made)
    {
        m_box = std::move(made);
        m_box->show();
        return m_box.get();
    }
    // The dialog is a child of the main window, which deletes it, so it must not go into m_own as
    // well.
    QWidget* sheet()
    {
        MainWindow& owner = showWindow();
        auto* sheet = new QDialog(&owner);
        SheetDialog::setUp(*sheet, new QLabel(QStringLiteral("シート")));
        sheet->show();
        return sheet;
    }
    QWidget* updateWindow()
    {
        auto* model = new UpdateModel(UpdateServices::withSystemDefaults({}), QStringLiteral("OV Tavrel"),
                                      QStringLiteral("1.22"), {}, std::nullopt,
                                      UpdateModel::Phase::failed(QStringLiteral("失敗"), QStringLiteral("理由")));
        m_own.reset(UpdateWindow::makeWindow(model));
        m_own->show();
        return m_own.get();
    }
    QWidget* helpWindow()
    {
        // The page is written before the window is made, as the window gets the address of this
        // file.
        writeFile(home() + QStringLiteral("/page.html"), "<p>help</p>");
        m_own.reset(StandardMenus::makeHelpWindow(QUrl::fromLocalFile(home() + QStringLiteral("/page.html")), {}));
        m_own->show();
        return m_own.get();
    }
    QWidget* selfTestWindow()
    {
        m_results = std::make_unique<SelfTestState>(1);
        // No show() follows here, unlike for the other windows kept in m_own: shownWindow() relies
        // on open() to have shown it.
        m_own.reset(SelfTestWindow::open(*m_results));
        return m_own.get();
    }
    QWidget* releaseNotes()
    {
        m_own.reset(StandardMenus::makeReleaseNotesWindow({}));
        m_own->show();
        return m_own.get();
    }

protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WaylandWindowTest::SetUp();
        // Both watchers start before a case makes its window, so the window is watched from its
        // first showing on.
        DrawnFrame::watchApplication();
        FixedWindowState::watchApplication();
    }
    void TearDown() override
    {
        // Settling comes first, while the windows still exist. Then m_own goes before m_results,
        // because the self-test's window was opened on those results. Left to the destructor the
        // order would be the reverse, since members are destroyed from the last declared to the
        // first. The settings host goes before the base class tears down, as it was given the
        // base's model.
        WaylandFrames::settle();
        m_box.reset();
        m_own.reset();
        m_results.reset();
        m_settings.reset();
        WaylandWindowTest::TearDown();
    }

    // The case's window on screen with its title bar.
    QWidget* shownWindow()
    {
        QWidget* window = GetParam().show(*this);
        EXPECT_NE(window, nullptr);
        // A window that is not exposed or does not paint gives null, just as a missing one does,
        // so the tests need only one check before they use it.
        if (!window || !QTest::qWaitForWindowExposed(window) || !paintsTwice(*window))
            return nullptr;
        return window;
    }
    static TitleBar* barOf(QWidget& window)
    {
        // Null when the window has no drawn frame; the tests check for that before they touch the
        // bar.
        const DrawnFrame* frame = DrawnFrame::of(window);
        return frame ? &frame->titleBar() : nullptr;
    }
    // Where a title bar that offers all three buttons has its maximize button: second from the right.
    static QPoint maximizePlace(const TitleBar& bar)
    {
        // Counted from the right edge: the margin of 8, the whole close button, the gap of 4, then
        // half a button to reach the middle. If buttonSide were 24, a bar 400 wide would give 400
        // - 8 - 24 - 4 - 12 = 352. The bar is not asked, so the point exists also for a window
        // that offers no maximize button.
        return QPoint(bar.width() - 8 - TitleBar::buttonSide - 4 - TitleBar::buttonSide / 2, TitleBar::barHeight / 2);
    }
    // A third of the width from the left keeps the point away from the buttons, which are counted
    // from the right edge.
    static QPoint titlePlace(const TitleBar& bar) { return QPoint(bar.width() / 3, TitleBar::barHeight / 2); }

    // What the window does as the user acts on its title bar twice: maximized and put back where its
    // size can change, else nothing.
    void expectMaximizedAndBack(QWidget& window, const std::function<void()>& act)
    {
        QWindow* native = window.windowHandle();
        // A failed assertion leaves only this helper, so the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(native, nullptr);
        const QSize before = window.size();
        // Recording starts after the window is on screen, so states from its opening do not count.
        States states(*native);
        act();
        if (!GetParam().resizable) {
            // Nothing may happen: time for a maximize request to be answered, were one made.
            QTest::qWait(400);
            // The recorded states show also a maximize that was undone within the wait, which the
            // checks of the final size and state below would miss.
            EXPECT_FALSE(states.maximized());
            EXPECT_EQ(window.size(), before);
            EXPECT_FALSE(native->windowStates() & Qt::WindowMaximized);
            return;
        }
        // State and size are awaited together, as the compositor answers later and isMaximized()
        // alone would not prove that the new size has been applied.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return window.isMaximized() && window.size() != before; }));
        EXPECT_GT(window.width(), before.width());
        EXPECT_GT(window.height(), before.height());
        // The maximized window must have painted before the second action, which works out its
        // place anew from the bar's width at that moment.
        ASSERT_TRUE(paintsTwice(window));
        act();
        // The exact former size is required: a window that is no longer maximized but kept another
        // size fails here.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return !window.isMaximized() && window.size() == before; }))
            << window.width() << "x" << window.height();
        EXPECT_TRUE(window.isVisible());
    }

    LoginItem m_login;
    PushSender m_push;
    UpdateChecker m_checker;
    std::unique_ptr<SettingsWindowHost> m_settings;
    std::unique_ptr<QMessageBox> m_box;
    // Holds the windows whose makers return a plain pointer and that have no owner window here.
    std::unique_ptr<QWidget> m_own;
    std::unique_ptr<SelfTestState> m_results;
};

// Only the help window and the release notes are resizable, and only they list the maximize
// button. The names become parts of the test names, so each must be unique and made of letters,
// digits or underscores.
const Case cases[] = {
    {"mainWindow", &DrawnTitleBarTest::mainWindow, TitleBar::minimize | TitleBar::close, false},
    {"graphWindow", &DrawnTitleBarTest::graphWindow, TitleBar::minimize | TitleBar::close, false},
    {"settingsWindow", &DrawnTitleBarTest::settingsWindow, TitleBar::close, false},
    {"aboutBox",
     [](DrawnTitleBarTest& t) {
         return t.box(StandardMenus::aboutBox(QStringLiteral("OVタヴレル"), QStringLiteral("1.22")));
     },
     TitleBar::close, false},
    {"messageBox",
     [](DrawnTitleBarTest& t) {
         return t.box(Alerts::messageBox({QStringLiteral("削除しますか？"),
                                          QStringLiteral("取り消せません。"),
                                          {QStringLiteral("キャンセル"), QStringLiteral("削除")},
                                          0,
                                          false}));
     },
     TitleBar::close, false},
    {"sheet", &DrawnTitleBarTest::sheet, TitleBar::close, false},
    {"updateWindow", &DrawnTitleBarTest::updateWindow, TitleBar::close, false},
    {"helpWindow", &DrawnTitleBarTest::helpWindow, TitleBar::minimize | TitleBar::maximize | TitleBar::close, true},
    {"releaseNotes", &DrawnTitleBarTest::releaseNotes, TitleBar::maximize | TitleBar::close, true},
    {"selfTestWindow", &DrawnTitleBarTest::selfTestWindow, TitleBar::minimize | TitleBar::close, false},
};

} // namespace

TEST_P(DrawnTitleBarTest, OffersTheButtonsItsSizeAllows)
{
    QWidget* window = shownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->windowHandle(), nullptr);
    // Without margins from Qt the bar lies within the window's own area, which is why its geometry
    // is expected to start at 0, 0 below.
    EXPECT_EQ(window->windowHandle()->frameMargins(), QMargins()) << "Qt's own title bar offers a maximize button";
    TitleBar* bar = barOf(*window);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(0, 0, window->width(), TitleBar::barHeight));
    EXPECT_EQ(bar->buttons(), GetParam().buttons);
    // Together with the line above this also catches an entry in the table whose buttons and
    // resizable contradict each other.
    EXPECT_EQ(bool(bar->buttons() & TitleBar::maximize), GetParam().resizable);
    EXPECT_GE(window->contentsRect().top(), TitleBar::barHeight) << "the content lies under the bar";

    // A click where the maximize button is when one is offered.
    ASSERT_NO_FATAL_FAILURE(
        expectMaximizedAndBack(*window, [bar] { QTest::mouseClick(bar, Qt::LeftButton, {}, maximizePlace(*bar)); }));
}

// Runs the same sequence as the click test, but with two double clicks on the title: the first
// maximizes, the second restores, and on a fixed window neither has an effect.
TEST_P(DrawnTitleBarTest, ADoubleClickOnTheTitleMaximizesOnlyAWindowThatCanBeResized)
{
    QWidget* window = shownWindow();
    ASSERT_NE(window, nullptr);
    TitleBar* bar = barOf(*window);
    ASSERT_NE(bar, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        expectMaximizedAndBack(*window, [bar] { QTest::mouseDClick(bar, Qt::LeftButton, {}, titlePlace(*bar)); }));
}

INSTANTIATE_TEST_SUITE_P(Windows, DrawnTitleBarTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

namespace {

// Watches only for drawn frames: the test needs the bar's close button and no handling of a
// maximized state.
class SelfTestWindowCloseTest : public WaylandWindowTest {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WaylandWindowTest::SetUp();
        DrawnFrame::watchApplication();
    }
};

} // namespace

// The self-test's window is only hidden by its close button: the self-test goes on adding its results,
// and the application does not end before the self-test does.
TEST_F(SelfTestWindowCloseTest, TheCloseButtonOnlyHidesTheWindow)
{
    // Declared before the window, so it is destroyed after it: the window was opened on these
    // results.
    SelfTestState results(1);
    const std::unique_ptr<QWidget> window(SelfTestWindow::open(results));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(paintsTwice(*window));
    const DrawnFrame* frame = DrawnFrame::of(*window);
    ASSERT_NE(frame, nullptr);
    TitleBar* bar = &frame->titleBar();
    // Becomes null if closing deletes the window, which the unique_ptr would not notice.
    const QPointer<QWidget> kept(window.get());
    // By default Qt ends the application's loop when the last visible window is closed, so the
    // click is made under LoopEnd, which must report that the loop still runs.
    EXPECT_EQ(LoopEnd::after(
                  [bar] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->buttonRect(TitleBar::close).center()); }),
              LoopEnd::stillRunning);
    EXPECT_FALSE(window->isVisible());
    // A result added after the close must still find the window in place, hidden but not deleted.
    results.add(true, QStringLiteral("閉じたあとの項目"));
    EXPECT_TRUE(kept);
}
