// A window's whole frame, title bar included, inside its screen's free room: on opening, when it
// grows, and with a panel that takes the bottom of the screen.
#include "ui/ScreenFit.h"
#include "ui/WidgetShots.h"

#include "support/TestEnv.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The offscreen screen less a 32-pixel panel at its bottom.
QRect panelled(const QWidget& window)
{
    return window.screen()->geometry().adjusted(0, 0, 0, -32);
}

class ScreenFitTest : public ::testing::Test {
protected:
    // A titled window of that size, placed at `at` before it is shown.
    QWidget& window(QSize size, QPoint at)
    {
        m_window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowTitleHint);
        m_window->setFixedSize(size);
        m_fit = new ScreenFit(*m_window, panelled);
        m_window->move(at);
        return *m_window;
    }
    void showAndPaint()
    {
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        WidgetShots::settle();
    }
    // A window manager frames the window a moment after it shows.
    bool inside() const
    {
        return TestEnv::waitUntil([&] {
            WidgetShots::settle();
            return panelled(*m_window).contains(m_window->frameGeometry());
        });
    }

    std::unique_ptr<QWidget> m_window;
    ScreenFit* m_fit = nullptr;
};

} // namespace

TEST_F(ScreenFitTest, AWindowPlacedPastTheBottomOpensInsideAndStaysInsideAsItGrows)
{
    window(QSize(300, 400), QPoint(600, 300));
    showAndPaint();
    ASSERT_TRUE(inside());
    m_window->setFixedSize(300, 520);
    ASSERT_TRUE(inside());
    // A window moved by the user afterwards is left where it is put.
    m_window->move(40, 40);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_window->frameGeometry().topLeft() == QPoint(40, 40); }));
}

TEST_F(ScreenFitTest, CentringCountsTheTitleBarBeforeTheWindowIsFramed)
{
    window(QSize(300, 500), QPoint(0, 0));
    m_fit->centre();
    // Unframed, the window's corner is where its frame will begin: room for the assumed title bar.
    EXPECT_GE(m_window->y(), 0);
    EXPECT_LE(m_window->y() + ScreenFit::assumedTitleBar + 500, panelled(*m_window).bottom() + 1);
    showAndPaint();
    ASSERT_TRUE(inside());
    EXPECT_EQ(m_fit->room(), panelled(*m_window).height() - m_fit->frame().top() - m_fit->frame().bottom());
}

// A window that would be taller than the room takes the room's height: its whole frame fits.
TEST_F(ScreenFitTest, AWindowLimitedToTheRoomFitsWithItsTitleBar)
{
    window(QSize(300, 300), QPoint(100, 200));
    m_window->setFixedHeight(std::min(900, m_fit->room()));
    m_fit->centre();
    showAndPaint();
    ASSERT_TRUE(inside());
    EXPECT_GE(m_window->frameGeometry().height() + ScreenFit::assumedTitleBar, panelled(*m_window).height());
}
