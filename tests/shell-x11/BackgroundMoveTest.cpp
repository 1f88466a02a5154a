// The windows that move by their empty background, driven by real pointer input on the X server, as
// openbox sees it: a click there never moves the window, also when the window manager would take
// the pointer only after the button is up; a drag with the button held moves it with the pointer.
#include "fake-desktop/FakeDesktop.h"
#include "shell/WindowHarness.h"

#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "support/TestEnv.h"
#include "ui/TextLabel.h"
#include "updatewindow/UpdateModel.h"
#include "updatewindow/UpdateServices.h"
#include "updatewindow/UpdateView.h"
#include "updatewindow/UpdateWindowFrame.h"
#include "views/ClockText.h"
#include "views/Header.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QStyleHints>
#include <QTest>

#include <memory>
#include <optional>
#include <ostream>

namespace {

enum class Kind { mainWindow, updateWindow };

std::ostream& operator<<(std::ostream& out, Kind kind)
{
    return out << (kind == Kind::mainWindow ? "main window, empty header row" : "update window, empty margin");
}

// Pointer input through the X server's test extension: the window manager sees it as a person's.
// Meanwhile the application waits for its events as it does while a person clicks, and takes each
// as it comes (QTest::qWait would let them pile up between its naps).
bool xdotool(const QStringList& args)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("xdotool"), args);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    return process.error() == QProcess::UnknownError && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool pointerTo(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

bool pointerBy(QPoint delta)
{
    return xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(delta.x()),
                    QString::number(delta.y())});
}

bool button(const char* action)
{
    return xdotool({QString::fromLatin1(action), QStringLiteral("1")});
}

// Where the X server has the window now. The window manager tells the application of a move it
// makes only once the move ends, so what Qt knows may be old.
std::optional<QPoint> onScreen(const QWidget& window)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"),
                  {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window.winId())});
    if (!process.waitForFinished() || process.exitCode() != 0)
        return std::nullopt;
    std::optional<int> x;
    std::optional<int> y;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        else if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

// Nothing may happen meanwhile: the window manager's time to start or follow a move, were one asked
// for. Its answer to a move that is not asked for cannot be waited for.
void settle()
{
    QTest::qWait(400);
}

// The last place where the application saw the pointer, and whether it saw a button go down.
struct PointerSeen : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event);
        if (pointer && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter))
            at = pointer->globalPosition().toPoint();
        else if (event->type() == QEvent::MouseButtonPress)
            pressed = true;
        return false;
    }
    QPoint at;
    bool pressed = false;
};

class BackgroundMoveTest : public WindowHarness, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WindowHarness::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        makeModel();
        qApp->installEventFilter(&m_seen);
        if (GetParam() == Kind::mainWindow)
            openMain();
        else
            openUpdate();
        ASSERT_TRUE(m_window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        ASSERT_TRUE(TestEnv::waitUntil([&] { return m_window->frameGeometry().top() < m_window->geometry().top(); }));
        // Away from the screen's edges, so a move of the frame is not held back by them.
        const std::optional<QPoint> before = onScreen(*m_window);
        ASSERT_TRUE(before.has_value());
        m_window->move(100, 60);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return m_window->frameGeometry().topLeft() == QPoint(100, 60); }));
        // Qt takes the new place at once; the X server has it only once the window manager moved it.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return onScreen(*m_window) != before; }));
    }

    void TearDown() override
    {
        qApp->removeEventFilter(&m_seen);
        m_main.reset();
        m_update.reset();
        m_menu.reset();
        WindowHarness::TearDown();
    }

    void openMain()
    {
        MainWindow::Options options(screens(m_notifier));
        options.hooks.quit = [] {};
        m_main = std::make_unique<MainWindow>(model(), options);
        m_menu = std::make_unique<MainMenu>(model(), MainMenu::Hooks{});
        m_main->setMenuBar(m_menu->menuBar());
        m_main->showWindow();
        m_window = m_main.get();
    }

    void openUpdate()
    {
        UpdateServices services =
            UpdateServices::withSystemDefaults({{}, {}, UpdateTexts(), [](const QUrl&) {}, [] {}, {}});
        auto* model = new UpdateModel(services, QStringLiteral("Tavrel"), QStringLiteral("1.22"), UpdateFeed::Feed{},
                                      std::nullopt, UpdateModel::Phase::of(UpdateModel::Phase::Kind::upToDate));
        m_update.reset(UpdateWindow::makeWindow(model));
        m_update->show();
        m_window = m_update.get();
    }

    // A point of the window's background that no control covers, on the screen.
    QPoint background() const
    {
        if (GetParam() == Kind::mainWindow) {
            const Header* header = m_main->findChild<Header*>();
            EXPECT_TRUE(header && header->isVisible());
            if (!header)
                return {};
            const QPoint local((header->name()->geometry().right() + header->clock()->geometry().left()) / 2,
                               header->height() / 2);
            EXPECT_EQ(header->childAt(local), nullptr);
            return header->mapToGlobal(local);
        }
        const UpdateView* view = m_update->view();
        const QPoint local(4, view->height() / 2);
        EXPECT_EQ(view->childAt(local), nullptr);
        return view->mapToGlobal(local);
    }

    // Where the window is on the screen.
    QPoint place() const
    {
        const std::optional<QPoint> at = onScreen(*m_window);
        EXPECT_TRUE(at.has_value());
        return at.value_or(QPoint());
    }

    // Whether the application has seen the pointer arrive at the point.
    bool seenAt(QPoint global)
    {
        return TestEnv::waitUntil([&] { return m_seen.at == global; });
    }

    bool pointerToBackground()
    {
        const QPoint target = background();
        return pointerTo(target) && seenAt(target);
    }

    // Presses the button and waits until the application has taken the press.
    bool press()
    {
        m_seen.pressed = false;
        return button("mousedown") && TestEnv::waitUntil([&] { return m_seen.pressed; });
    }

    PointerSeen m_seen;
    std::unique_ptr<MainMenu> m_menu;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<UpdateWindow::Frame> m_update;
    QWidget* m_window = nullptr;
};

// A click, then the pointer goes on without a button: the window stays. The clicks are xdotool's,
// whose release comes before the window manager could take the pointer, and a tap whose pointer
// wobbles by less than the drag distance. Each comes back to its point first, so the clicks never
// add up to a drag.
TEST_P(BackgroundMoveTest, AClickOnTheBackgroundNeverMovesTheWindow)
{
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    const struct {
        const char* click;
        QPoint wobble; // none: press and release at once
    } cases[] = {{"at once", {}}, {"wobbling within the drag distance", QPoint(distance / 3, distance / 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        const QPoint start = place();
        ASSERT_TRUE(pointerToBackground());
        if (c.wobble.isNull()) {
            ASSERT_TRUE(button("click"));
        } else {
            ASSERT_TRUE(button("mousedown"));
            // The times are the input: a tap held for a moment on each side of its wobble.
            QTest::qWait(40);
            ASSERT_TRUE(pointerBy(c.wobble));
            QTest::qWait(40);
            ASSERT_TRUE(button("mouseup"));
        }
        settle();
        ASSERT_TRUE(pointerBy(QPoint(200, 100)));
        settle();
        const QPoint moved = place() - start;
        EXPECT_EQ(moved, QPoint(0, 0)) << "moved by " << moved.x() << "," << moved.y();
        // Ends a move the window manager may still be in, before the next click.
        ASSERT_TRUE(button("click"));
        settle();
    }
}

// Held, the pointer first wobbles within the drag distance, and the window stays; then it goes on,
// and once the window manager has taken it, the window follows it step for step and stays where the
// button goes up.
TEST_P(BackgroundMoveTest, ADragOnTheBackgroundMovesTheWindowWithThePointer)
{
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    const QPoint start = place();
    const QPoint origin = background();
    ASSERT_TRUE(pointerTo(origin) && seenAt(origin));
    ASSERT_TRUE(press());
    const QPoint wobble(distance / 5, distance / 5);
    ASSERT_TRUE(pointerBy(wobble));
    ASSERT_TRUE(pointerBy(wobble));
    ASSERT_TRUE(seenAt(origin + wobble * 2));
    settle();
    EXPECT_EQ(place(), start) << "moved within the drag distance";
    const QPoint step(4, 2);
    QPoint travelled = wobble * 2;
    // Until the drag begins, the application takes each step before the next.
    while (travelled.manhattanLength() < distance) {
        ASSERT_TRUE(pointerBy(step));
        travelled += step;
        ASSERT_TRUE(seenAt(origin + travelled));
    }
    // The window manager takes the pointer only once it gets to the request, which a busy machine
    // delays: the pointer goes on, step by step, until the window has started to follow it.
    QPoint following;
    for (int i = 0; i < 100 && following.isNull(); ++i) {
        ASSERT_TRUE(pointerBy(step));
        travelled += step;
        if (TestEnv::waitUntil([&] { return place() != start; }, 50))
            following = travelled;
    }
    ASSERT_FALSE(following.isNull()) << "the window did not follow the pointer";
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(pointerBy(step));
        travelled += step;
        // The time is the input: the pace of a person's drag.
        QTest::qWait(10);
    }
    const QPoint least = travelled - following;
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        const QPoint gone = place() - start;
        return gone.x() >= least.x() - 1 && gone.y() >= least.y() - 1;
    })) << "the window stopped following the pointer";
    ASSERT_TRUE(button("mouseup"));
    settle();
    const QPoint moved = place() - start;
    EXPECT_TRUE(moved.x() >= least.x() - 1 && moved.x() <= travelled.x() + 1 && moved.y() >= least.y() - 1 &&
                moved.y() <= travelled.y() + 1)
        << "moved by " << moved.x() << "," << moved.y() << " for a drag of " << travelled.x() << "," << travelled.y();
    // The button is up: the window manager has let the window go.
    ASSERT_TRUE(pointerBy(QPoint(-50, -50)));
    settle();
    EXPECT_EQ(place() - start, moved);
}

INSTANTIATE_TEST_SUITE_P(Windows, BackgroundMoveTest, ::testing::Values(Kind::mainWindow, Kind::updateWindow));

} // namespace
