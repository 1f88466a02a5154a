// Every window on a 1280x720 X screen under openbox: each opens with its whole frame, title bar
// included, inside the screen's free room, also with a very long title.
#include "fake-desktop/FakeDesktop.h"
#include "shell/WindowHarness.h"
#include "shell/WindowOpeners.h"

#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

using Openers = WindowOpeners<WindowHarness>;

class FramedFitTest : public Openers, public ::testing::WithParamInterface<Openers::Case> {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        Openers::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        makeModel();
    }
    void TearDown() override
    {
        closeAll();
        Openers::TearDown();
    }
};

} // namespace

TEST_P(FramedFitTest, TheWholeFrameOpensInsideTheFreeRoom)
{
    QWidget* window = GetParam().show(*this);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window's own margins: a widget may keep the frame it saw before the window manager's.
    QWindow* native = window->windowHandle();
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return native->frameMargins().top() > 0; }));
    // The window manager's last moves come a moment after the frame.
    QTest::qWait(400);
    const QRect room = window->screen()->availableGeometry();
    ASSERT_EQ(window->screen()->geometry().size(), QSize(1280, 720));
    const QRect frame = native->frameGeometry();
    EXPECT_TRUE(room.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

INSTANTIATE_TEST_SUITE_P(Windows, FramedFitTest, ::testing::ValuesIn(Openers::cases()),
                         [](const ::testing::TestParamInfo<Openers::Case>& param) {
                             return std::string(param.param.name);
                         });
