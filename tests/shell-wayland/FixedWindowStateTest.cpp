// A window of a fixed size that the compositor maximizes anyway, as weston does from the maximize
// button Qt's own title bar always draws: the application stays, its window as it was.
#include "WaylandWindowTest.h"

#include "ui/FixedWindowState.h"

#include <QWindow>

namespace {

class FixedWindowStateTest : public WaylandWindowTest {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WaylandWindowTest::SetUp();
        FixedWindowState::watchApplication();
    }
};

// The compositor's answers to the window's state, as Qt applies them.
struct AppliedStates : QObject {
    explicit AppliedStates(QWindow& window) : m_window(window) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            states << m_window.windowStates();
        return false;
    }
    QWindow& m_window;
    QList<Qt::WindowStates> states;
};

} // namespace

TEST_F(FixedWindowStateTest, TheMainWindowMaximizedByTheCompositorComesBackWhole)
{
    MainWindow& window = showWindow();
    ASSERT_TRUE(paintsTwice(window));
    const QSize size = window.size();
    ASSERT_EQ(window.minimumSize(), window.maximumSize());
    QWindow* native = window.windowHandle();
    ASSERT_NE(native, nullptr);
    AppliedStates applied(*native);

    // What the title bar's maximize button does.
    native->setWindowStates(native->windowStates() ^ Qt::WindowMaximized);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return applied.states.contains(Qt::WindowMaximized); }));
    ASSERT_TRUE(paintsTwice(window)) << "the compositor takes the frames meanwhile";
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !(native->windowStates() & Qt::WindowMaximized); }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window.size() == size; }));
    EXPECT_TRUE(paintsTwice(window));
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(window.minimumSize(), size);
    EXPECT_EQ(window.maximumSize(), size);
    EXPECT_EQ(native->minimumSize(), size) << "fixed again for the compositor";
    EXPECT_EQ(native->maximumSize(), size);
    EXPECT_TRUE(window.isVisible());
}
