/*
 * Checks the bar at the top of the window: its layout, the settings and history buttons, and the
 * clock that changes with the minute. The clock tests replace the time source with a lambda over a
 * local variable, so a test moves time by assigning to it and then waits for the real timer. Both
 * that source and the settings handler are kept outside the fixture and refer to a test's locals,
 * which is why TearDown() clears them.
 */
#include "ViewTest.h"

#include "support/EventCounter.h"

#include "model/AppInfo.h"
#include "model/HistoryEntry.h"
#include "model/PresetStore.h"
#include "presets/HistoryButton.h"
#include "presets/HistoryList.h"
#include "presets/HistoryRow.h"
#include "ui/ElidedLabel.h"
#include "ui/IconButton.h"
#include "ui/MIcon.h"
#include "ui/Popover.h"
#include "ui/ShellActions.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "views/ClockText.h"
#include "views/Header.h"

#include <QTest>

namespace {

class HeaderTest : public ViewTest {
protected:
    void TearDown() override
    {
        ShellActions::setShowSettings(nullptr);
        ClockText::setClockForTesting(nullptr);
        ViewTest::TearDown();
    }
};

// 4 January 2024 was a Thursday, which is where the weekday in the expected texts comes from. The
// defaults give a time exactly on the minute.
QDateTime thursday(int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 1, 4), QTime(hour, minute, second, ms));
}

} // namespace

TEST_F(HeaderTest, BarHasItsPaddingHeightAndOrder)
{
    Header header(makeModel(), *m_samples);
    WidgetShots::grab(&header, QStringLiteral("header"), 600);
    EXPECT_EQ(header.height(), 40);
    const auto* icon = header.findChild<MIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name(), QStringLiteral("coffee"));
    EXPECT_TRUE(icon->fill());
    EXPECT_EQ(icon->x(), 22);
    EXPECT_EQ(header.name()->x(), 22 + 20 + 8);
    EXPECT_EQ(header.name()->text(), AppInfo::name());
    EXPECT_EQ(header.name()->font(), UIType::heading());

    IconButton* settings = header.settingsButton();
    // Laid out from the right edge: 600 - 16 - 32 puts the settings button at 552, and 8 + 32
    // further left puts history at 512.
    EXPECT_EQ(settings->geometry(), QRect(600 - 16 - 32, 4, 32, 32));
    EXPECT_EQ(header.historyButton()->geometry(), QRect(600 - 16 - 32 - 8 - 32, 4, 32, 32));
    EXPECT_EQ(header.clock()->geometry().right() + 1 + 8, header.historyButton()->x());
    EXPECT_EQ(settings->accessibleName(), QStringLiteral("設定"));
    EXPECT_EQ(settings->color(), Theme::sub());
    EXPECT_EQ(settings->iconSize(), 20);
}

TEST_F(HeaderTest, SettingsButtonOpensTheGeneralTab)
{
    AppModel& m = makeModel();
    // Starts on another tab, so that the change to the general tab can be seen.
    m.setSettingsTab(SettingsTab::notify);
    int shown = 0;
    ShellActions::setShowSettings([&] {
        // Checked inside the handler because the order matters: the tab must be set before the
        // window is asked to open, or it would open on the old one.
        EXPECT_EQ(m.settingsTab(), SettingsTab::general);
        ++shown;
    });
    Header header(m, *m_samples);
    WidgetShots::grab(&header, QStringLiteral("header-settings"), 600);
    QTest::mouseClick(header.settingsButton(), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m.settingsTab(), SettingsTab::general);
}

TEST(ClockFormat, JapaneseFormIsFixedAndOtherLanguagesFollowTheirLocale)
{
    EXPECT_EQ(ClockText::makeFormatter(QStringLiteral("ja")).text(thursday(9, 5)), QStringLiteral("1月4日（木） 9:05"));
    // A region after the language makes no difference to the form. The hour has no leading zero in
    // Japanese, while the English text below has one.
    EXPECT_EQ(ClockText::makeFormatter(QStringLiteral("ja-JP")).text(thursday(21, 30)),
              QStringLiteral("1月4日（木） 21:30"));
    const QString english = ClockText::makeFormatter(QStringLiteral("en")).text(thursday(9, 5));
    EXPECT_TRUE(english.contains(QStringLiteral("Jan"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Thu"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("09:05"))) << english.toStdString();
    // Only the Japanese table ships, so the application's clock speaks Japanese.
    EXPECT_EQ(ClockText::formatter().text(thursday(9, 5)), QStringLiteral("1月4日（木） 9:05"));
}

TEST_F(HeaderTest, ClockChangesItsTextAtTheMinuteBoundary)
{
    EXPECT_EQ(ClockText::msecsToNextMinute(thursday(9, 5, 59, 500)), 500);
    // Exactly on the minute the answer is a full minute and not 0, so a timer set from it does not
    // fire again at once.
    EXPECT_EQ(ClockText::msecsToNextMinute(thursday(9, 5, 0, 0)), 60000);

    // 80 milliseconds before the boundary, so the real timer fires soon. The variable is declared
    // before the clock and outlives it, as the lambda refers to it.
    QDateTime now = thursday(9, 5, 59, 920);
    ClockText::setClockForTesting([&] { return now; });
    ClockText clock;
    EXPECT_EQ(clock.text(), QStringLiteral("1月4日（木） 9:05"));
    EXPECT_EQ(clock.color(), Theme::sub());
    // Time is moved before the timer fires; when it does, the clock reads the new minute.
    now = thursday(9, 6, 0, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clock.text() == QStringLiteral("1月4日（木） 9:06"); }, 2000));
}

TEST_F(HeaderTest, HistoryButtonListsTheRecentRunsInAPopover)
{
    HistoryEntry entry;
    entry.startedAt = QDateTime(QDate(2024, 5, 9), QTime(21, 5));
    entry.guardedSeconds = 3600;
    entry.reason = QStringLiteral("timeup");
    // The history is written before the model is made, because the model reads it from the file
    // when it starts; the size check below confirms that it did.
    PresetStore::save(QList<HistoryEntry>{entry}, PresetStore::historyFile());
    AppModel& m = makeModel();
    ASSERT_EQ(m.history().size(), 1);

    Header header(m, *m_samples);
    WidgetShots::grab(&header, QStringLiteral("header-history"), 600);
    HistoryButton* history = header.historyButton();
    EXPECT_EQ(history->accessibleName(), QStringLiteral("最近の履歴"));
    QTest::mouseClick(history, Qt::LeftButton);
    ASSERT_TRUE(history->isShown());
    WidgetShots::grab(history->popover(), QStringLiteral("history-popover"));
    ASSERT_NE(history->list(), nullptr);
    ASSERT_EQ(history->list()->rows().size(), 1);
    const HistoryRow* row = history->list()->rows().first();
    EXPECT_EQ(row->entry(), entry);
    EXPECT_EQ(row->summary()->text(), entry.spec.summary());
    EXPECT_EQ(row->result()->text(), entry.resultText());
}

// A new minute repaints the clock without laying the window out again; a text of another shape
// takes the size it needs, as the label would have it.
TEST_F(HeaderTest, ANewMinuteAsksForNoLayout)
{
    QDateTime now = thursday(9, 58, 59, 950);
    ClockText::setClockForTesting([&] { return now; });
    AppModel& m = makeModel();
    Header header(m, *m_samples);
    WidgetShots::grab(&header, QStringLiteral("header-clock"), 600);
    ClockText* clock = header.clock();
    // Counting starts after the grab, so the requests of the first layout are left out.
    const EventCounter requests(&header, QEvent::LayoutRequest);
    now = thursday(9, 59, 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock->text() == QStringLiteral("1月4日（木） 9:59"); }, 2000));
    // Layout requests are posted events, so one caused by the new text might still be queued.
    // Settling delivers it before the count is read.
    WidgetShots::settle();
    EXPECT_EQ(requests.total(), 0);

    // 9:59 and 10:00 differ by a digit, so the second needs more room. Each pass makes a new
    // clock, which reads the time as it is built, and compares it with a plain label of the same
    // text and font.
    for (const QDateTime& at : {thursday(9, 59), thursday(10, 0)}) {
        now = at;
        const ClockText later;
        const TextLabel plain(later.text(), UIType::note());
        EXPECT_EQ(later.size(), plain.sizeHint()) << later.text().toStdString();
    }
}
