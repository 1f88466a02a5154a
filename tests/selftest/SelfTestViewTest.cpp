// The self-test window's content in its start, running, failed and finished states.
#include "selftest/SelfTestView.h"
#include "selftest/SelfTestState.h"
#include "support/TestEnv.h"
#include "ui/MIcon.h"
#include "ui/Theme.h"
#include "ui/WidgetShots.h"
#include "views/ProgressBar.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test changes the state and then reads the view, which has to follow by itself: nothing here
// tells the view to update.
class SelfTestViewTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Set before the window is made, as the runner does.
        m_state.total = 24;
        m_viewObject = std::make_unique<SelfTestView>(m_state);
    }
    QImage shot(const char* name) { return WidgetShots::grab(&view(), QString::fromLatin1(name)); }
    SelfTestView& view() { return *m_viewObject; }

    SelfTestState m_state{3};
    // Declared after the state it was built on, so it is destroyed first and never outlives it.
    std::unique_ptr<SelfTestView> m_viewObject;
};

TEST_F(SelfTestViewTest, BeforeTheFirstCaseNothingIsCountedYet)
{
    const QImage image = shot("selftest-start");
    // The image is measured in device pixels; dividing by the ratio gives the window's logical
    // size on a scaled screen as well.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(720, 560));
    EXPECT_EQ(view().heading(), QStringLiteral("OVタヴレルの動作を確認しています"));
    EXPECT_TRUE(view().explanation().startsWith(QStringLiteral("メニューの項目を自動で実行しています。")));
    // The round was never set, so the state must start in round 1.
    EXPECT_EQ(view().roundText(), QStringLiteral("1周目（全3周）　0 / 24"));
    EXPECT_EQ(view().passedText(), QStringLiteral("OK 0"));
    EXPECT_EQ(view().failedText(), QStringLiteral("NG 0"));
    // The failure icon stays in the subdued colour as long as there is no failure.
    EXPECT_EQ(view().failedIcon().drawnColor(), Theme::sub().now());
    EXPECT_EQ(view().currentText(), QStringLiteral("準備しています…"));
    EXPECT_EQ(view().bar().value(), 0);
    EXPECT_EQ(view().bar().color(), Theme::accent());
    EXPECT_EQ(view().rowCount(), 0);
    EXPECT_GT(view().bar().width(), 600);
}

TEST_F(SelfTestViewTest, WhileRunningItCountsTheCaseWithinItsRound)
{
    m_state.setRound(2);
    // Steps count on through all rounds. With 24 cases a round, step 30 is case 6 of round 2, and
    // the bar stands at 30 of 3 × 24 = 72.
    m_state.setStep(30);
    m_state.setCurrent(QStringLiteral("＋30分: 残りが 1800 秒延びる"));
    m_state.add(true, QStringLiteral("画面: 始める前の画面と設定の窓を描ける"));
    shot("selftest-running");
    EXPECT_EQ(view().roundText(), QStringLiteral("2周目（全3周）　6 / 24"));
    EXPECT_EQ(view().passedText(), QStringLiteral("OK 1"));
    EXPECT_EQ(view().currentText(), QStringLiteral("＋30分: 残りが 1800 秒延びる"));
    EXPECT_DOUBLE_EQ(view().bar().value(), 30.0 / 72);
    EXPECT_EQ(view().bar().color(), Theme::accent());
    ASSERT_EQ(view().rowCount(), 1);
    // The pixel near the corner lies on the row's background, clear of icon and text, so it tells
    // whether the row is tinted as a failure.
    EXPECT_NE(view().row(0)->grab().toImage().pixelColor(2, 2), Theme::stopSoft().now());
}

TEST_F(SelfTestViewTest, AFailureTurnsTheBarAndTheCountRedAndShowsItsDetail)
{
    // One failure is enough to turn the bar red, although a case has passed as well.
    m_state.setStep(8);
    m_state.add(true, QStringLiteral("ok"));
    m_state.add(false, QStringLiteral("＋30分: 残りが 1800 秒延びる"),
                QStringLiteral("残りの変化 1800 秒（期待 1798）"));
    shot("selftest-failed");
    EXPECT_EQ(view().failedText(), QStringLiteral("NG 1"));
    EXPECT_EQ(view().failedIcon().drawnColor(), Theme::stop().now());
    EXPECT_EQ(view().bar().color(), Theme::stop());
    ASSERT_EQ(view().rowCount(), 2);
    // Rows keep the order in which results were added, so the failure is row 1 and the passed case
    // row 0.
    QWidget* failed = view().row(1);
    EXPECT_EQ(failed->grab().toImage().pixelColor(2, 2), Theme::stopSoft().now());
    EXPECT_GT(failed->height(), view().row(0)->height()); // the detail line under the title
}

TEST_F(SelfTestViewTest, AfterTheEndItSaysSoAndTheBarStaysFull)
{
    m_state.setRound(3);
    // 100 of 72 would be more than a full bar, so the value has to be capped at 1.
    m_state.setStep(100); // more than all rounds' steps
    m_state.add(true, QStringLiteral("ok"));
    m_state.setCurrent(QStringLiteral("last"));
    // No current case reads as "preparing" before the start and as "all done" here; the finished
    // flag set next makes the difference.
    m_state.setCurrent(std::nullopt);
    m_state.setFinished(true);
    shot("selftest-finished");
    EXPECT_EQ(view().heading(), QStringLiteral("自己テストが終わりました"));
    EXPECT_EQ(view().explanation(), QStringLiteral("まもなく閉じます。"));
    EXPECT_EQ(view().roundText(), QStringLiteral("3周 すべて"));
    EXPECT_EQ(view().currentText(), QStringLiteral("すべて終わりました"));
    EXPECT_EQ(view().bar().value(), 1);
}

TEST_F(SelfTestViewTest, NewRowsScrollTheListToTheBottom)
{
    shot("selftest-empty-list");
    // Every seventh result fails, starting with number 3, so taller rows with a detail line are
    // mixed in among the plain ones.
    for (int i = 0; i < 40; ++i)
        m_state.add(i % 7 != 3, QStringLiteral("結果 ") + QString::number(i),
                    i % 7 == 3 ? std::optional(QStringLiteral("理由")) : std::nullopt);
    // The list may reach its final height and position only after some turns of the event loop,
    // hence the polling. The maximum must be above zero, or a list too short to scroll would pass
    // with 0 equal to 0.
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        WidgetShots::settle();
        const QScrollBar* bar = view().list().verticalScrollBar();
        return bar->maximum() > 0 && bar->value() == bar->maximum();
    }));
    shot("selftest-scrolled");
    EXPECT_EQ(view().rowCount(), 40);
}

// Every row added to a shown list is painted as it arrives, at the bottom of the visible part: the
// wrapping titles once made the list taller than its rows, and it followed them into blank room.
TEST_F(SelfTestViewTest, RowsAddedToTheShownWindowArePaintedAtTheBottom)
{
    // The window must really be on the screen, because the pixels are read from there further
    // down.
    view().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
    WidgetShots::settle();
    QWidget* viewport = view().list().viewport();
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        // Results 4, 13 and 22 fail, so both row heights and both icon colours occur.
        const bool ok = i % 9 != 4;
        m_state.add(ok, QStringLiteral("結果 ") + QString::number(i),
                    ok ? std::nullopt : std::optional(QStringLiteral("理由")));
        QWidget* newest = nullptr;
        // The newest row is looked up again on each attempt and used after the wait. It has to lie
        // wholly inside the viewport; a row that is only partly scrolled into view does not count.
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            WidgetShots::settle();
            newest = view().row(view().rowCount() - 1);
            const QRect shown(newest->mapTo(viewport, QPoint()), newest->size());
            return newest->isVisible() && viewport->rect().contains(shown);
        }));
        const QRect inWindow(newest->mapTo(&view(), QPoint()), newest->size());
        // While the rows still fit there is nothing to scroll, and the newest may sit anywhere in
        // the viewport. Once they overflow, its lower edge must meet the viewport's exactly; blank
        // room below it would show up as a difference.
        if (view().list().verticalScrollBar()->maximum() > 0) {
            EXPECT_EQ(inWindow.bottom(), viewport->mapTo(&view(), viewport->rect().bottomLeft()).y());
        }
        // What the window shows, not a fresh rendering of the widgets.
        const QImage screen = view().screen()->grabWindow(view().winId()).toImage();
        const QColor icon = (ok ? Theme::run() : Theme::stop()).now();
        bool painted = false;
        // Looks for the icon's exact colour in the leftmost 40 pixels of the row. One pixel is
        // enough, as smoothed edges blend into the background, and the flag ends both loops.
        for (int y = inWindow.top(); y <= inWindow.bottom() && !painted; ++y) {
            for (int x = inWindow.left(); x < inWindow.left() + 40 && !painted; ++x)
                painted = screen.pixelColor(x, y) == icon;
        }
        EXPECT_TRUE(painted);
    }
    shot("selftest-rows-shown");
}

} // namespace

// Checks the state alone, without a window.
TEST(SelfTestState, DerivedCountsFollowTheItemsAndSteps)
{
    SelfTestState state(3);
    state.total = 24;
    EXPECT_EQ(state.totalSteps(), 72);
    state.setRound(3);
    state.setStep(50);
    // Two full rounds take 48 steps, so step 50 is the second of round 3.
    EXPECT_EQ(state.stepInRound(), 2);
    state.add(true, QStringLiteral("a"));
    state.add(false, QStringLiteral("b"), QStringLiteral("why"));
    state.add(true, QStringLiteral("c"));
    EXPECT_EQ(state.passed(), 2);
    EXPECT_EQ(state.failed(), 1);
    // Two passed results still need different ids, so an id cannot be derived from the outcome.
    EXPECT_NE(state.items()[0].id, state.items()[2].id);
    EXPECT_EQ(state.items()[1].detail, QStringLiteral("why"));
}
