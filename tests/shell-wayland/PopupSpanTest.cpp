// On weston a popup is granted the place it asks for, and the application does not know where its
// window lies: the popups stay inside the horizontal span of their window.
#include "WaylandWindowTest.h"

#include "presets/HistoryButton.h"
#include "ui/Popover.h"
#include "ui/PopupSpan.h"

#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class PopupSpanTest : public WaylandWindowTest {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WaylandWindowTest::SetUp();
    }

    static HistoryEntry finished(qint64 seconds)
    {
        HistoryEntry entry;
        entry.startedAt = QDateTime::currentDateTimeUtc().addSecs(-seconds - 60);
        entry.spec.durationKey = QStringLiteral("30");
        entry.guardedSeconds = seconds;
        entry.reason = QStringLiteral("timeup");
        return entry;
    }

    static void expectInside(const QWidget& popup, const QWidget& window)
    {
        EXPECT_GE(popup.geometry().left(), window.geometry().left());
        EXPECT_LE(popup.geometry().right(), window.geometry().right());
    }
};

} // namespace

TEST_F(PopupSpanTest, TheHistoryPopoverStaysInsideTheMainWindow)
{
    MainWindow& window = showWindow({finished(1800), finished(600)});
    auto* button = window.findChild<HistoryButton*>();
    ASSERT_NE(button, nullptr);
    button->click();
    auto* popover = button->findChild<Popover*>();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    ASSERT_LT(popover->width(), window.width());
    // Centred under the button it would reach past the window's right edge.
    ASSERT_GT(button->mapTo(&window, button->rect().center()).x() + popover->width() / 2, window.width());
    expectInside(*popover, window);
    EXPECT_GT(popover->y(), button->mapToGlobal(QPoint(0, 0)).y()) << "still below the button";
}

TEST_F(PopupSpanTest, AMenuOpenedAtTheWindowsRightEdgeStaysInside)
{
    PopupSpan::watchApplication();
    QWidget window;
    window.setFixedSize(400, 200);
    auto* button = new QPushButton(QStringLiteral("▾"), &window);
    button->setGeometry(360, 10, 40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu menu(button);
    for (const QString& text : {QStringLiteral("操作がないまま、この時間がたったら"), QStringLiteral("10分")})
        menu.addAction(text);
    menu.popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_GT(button->x() + menu.width(), window.width());
    expectInside(menu, window);
}
