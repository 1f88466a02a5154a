/*
 * Drives the list of past runs, and the button whose popover holds it, as real widgets over a
 * model whose history is stored before the model is made. Texts, sizes and button states are read
 * from the rows, while clicks and Tab presses are sent through QTest. The tests also change the
 * model under an open list, by starting or finishing a run or editing the limit, and expect the
 * list to follow. Rows may be replaced by such a change, so a test asks the list for them again
 * afterwards.
 */
#include "views/ViewTest.h"

#include "DurationSpec.h"

#include "graphs/GraphWindows.h"
#include "model/Paths.h"
#include "model/PresetStore.h"
#include "presets/HistoryButton.h"
#include "presets/HistoryList.h"
#include "presets/HistoryRow.h"
#include "services/SampleStore.h"
#include "support/ZoneGuard.h"
#include "ui/ActionButton.h"
#include "ui/ElidedLabel.h"
#include "ui/IconButton.h"
#include "ui/TextLabel.h"
#include "ui/ToolTip.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

namespace {

class HistoryTest : public ViewTest {
protected:
    void TearDown() override
    {
        // The appearance is shared by the whole process, so a test that ended while it was dark
        // would otherwise pass that on to the next.
        AppearanceState::shared().setAppearance(Appearance::light);
        ViewTest::TearDown();
    }

    static Sample sampleAt(const QDateTime& t)
    {
        Sample sample;
        sample.t = t;
        sample.chip = 50;
        return sample;
    }

    static HistoryEntry finished(const QDateTime& startedAt, const QString& key, qint64 seconds)
    {
        HistoryEntry entry;
        entry.startedAt = startedAt;
        entry.spec = durationSpec(key);
        entry.guardedSeconds = seconds;
        entry.reason = QStringLiteral("timeup");
        return entry;
    }

    // A model whose stored history is `entries`, newest first.
    AppModel& modelWith(const QList<HistoryEntry>& entries)
    {
        PresetStore::save(entries, PresetStore::historyFile());
        AppModel& m = makeModel();
        m.setOnShowSettings([this] { ++opened; });
        return m;
    }

    // The list as the popover shows it, rendered in both appearances, the light one last.
    std::unique_ptr<HistoryList> makeList(AppModel& m, const QString& name)
    {
        auto list = std::make_unique<HistoryList>(
            m, *m_samples, [this] { ++closes; }, clock());
        AppearanceState::shared().setAppearance(Appearance::dark);
        WidgetShots::grab(list.get(), name + QStringLiteral("-dark"));
        AppearanceState::shared().setAppearance(Appearance::light);
        WidgetShots::grab(list.get(), name);
        return list;
    }

    static QSet<QUuid> keepAll(const QList<HistoryEntry>& entries)
    {
        QSet<QUuid> ids;
        for (const HistoryEntry& entry : entries)
            ids.insert(entry.id);
        return ids;
    }

    // A member, so that the zone holds for the whole test: the day a stored UTC time falls on
    // depends on it.
    ZoneGuard zone{"Asia/Tokyo"};
    int closes = 0;
    int opened = 0;
};

} // namespace

TEST_F(HistoryTest, WhenTextIsTodayYesterdayOrTheDate)
{
    const QDateTime now = at(0, 10); // just after midnight of 2024-05-10
    EXPECT_EQ(HistoryRow::whenText(at(0, 5), now), QStringLiteral("今日 0:05"));
    // 0:05 less 20 minutes is 23:45 of the day before. That is only 25 minutes before now and
    // still "yesterday": the calendar day decides, not the time elapsed.
    EXPECT_EQ(HistoryRow::whenText(at(0, 5).addSecs(-20 * 60), now), QStringLiteral("昨日 23:45"));
    // Two days back is already a date. Month and day are padded to two digits, the hour is not.
    EXPECT_EQ(HistoryRow::whenText(at(9, 41).addDays(-2), now), QStringLiteral("05/08 9:41"));
    EXPECT_EQ(HistoryRow::whenText(QDateTime(QDate(2024, 3, 14), QTime(21, 5)), now), QStringLiteral("03/14 21:05"));
    // Stored times are UTC; the local day counts (09:30 UTC is 18:30 in Tokyo).
    EXPECT_EQ(HistoryRow::whenText(QDateTime(QDate(2024, 5, 9), QTime(9, 30), Qt::UTC), now),
              QStringLiteral("昨日 18:30"));
}

TEST_F(HistoryTest, AnEmptyHistoryShowsTheHintAndTheLimit)
{
    AppModel& m = modelWith({});
    auto list = makeList(m, QStringLiteral("history-empty"));
    EXPECT_EQ(list->width(), 460);
    EXPECT_EQ(list->limitNote()->text(), QStringLiteral("新しい 30件まで（設定で変えられます）"));
    ASSERT_NE(list->emptyBox(), nullptr);
    EXPECT_EQ(list->scrollArea(), nullptr);
    EXPECT_EQ(list->emptyBox()->geometry().left(), 16);
    // The box leaves 16 pixels free on either side: 460 - 32 = 428.
    EXPECT_EQ(list->emptyBox()->width(), 460 - 32);
    const auto* hint = list->emptyBox()->findChild<TextLabel*>();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("まだ履歴はありません。始めると、ここに残ります"));

    // The open list takes over the new limit without being built again.
    m.editSettings([](Settings& s) { s.historyLimit = 100; });
    EXPECT_EQ(list->limitNote()->text(), QStringLiteral("新しい 100件まで（設定で変えられます）"));
}

TEST_F(HistoryTest, RowsShowWhenWhatHowAndTheClosedLid)
{
    m_time = at(12, 0);
    HistoryEntry today = finished(at(9, 41), QStringLiteral("2"), 3600);
    today.closedSeconds = 1800;
    // The half is rounded up, so the row shows 63℃.
    today.closedMaxChip = 62.5;
    HistoryEntry yesterday = finished(at(22, 15).addDays(-1), QStringLiteral("1"), 1800);
    yesterday.reason = QStringLiteral("user");
    HistoryEntry older = finished(QDateTime(QDate(2024, 3, 14), QTime(21, 5)), QStringLiteral("3"), 5400);
    older.spec.lid = true;
    older.spec.thenAction = QStringLiteral("sleep");
    // Together with the lid and the action afterwards, the conditions make a summary too long for
    // its row, which the ellipsis check below relies on.
    older.spec.conditions = RunConditions{true, 20, true, true};
    AppModel& m = modelWith({today, yesterday, older});
    auto list = makeList(m, QStringLiteral("history-rows"));

    const QList<HistoryRow*> rows = list->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0)->when()->text(), QStringLiteral("今日 9:41"));
    EXPECT_EQ(rows.at(1)->when()->text(), QStringLiteral("昨日 22:15"));
    EXPECT_EQ(rows.at(2)->when()->text(), QStringLiteral("03/14 21:05"));
    // The length comes from guardedSeconds (3600 is one hour, 1800 is 30 minutes) and the ending
    // from the reason: "timeup" here, "user" in the next row.
    EXPECT_EQ(rows.at(0)->result()->text(), QStringLiteral("1時間 で時間になりました"));
    EXPECT_EQ(rows.at(1)->result()->text(), QStringLiteral("30分 で停止しました"));
    ASSERT_NE(rows.at(0)->closed(), nullptr);
    EXPECT_EQ(rows.at(0)->closed()->text(), QStringLiteral("閉じていた 30分・最高 チップ 63℃"));
    // A run without closed time has no such label at all, rather than an empty one, which is why
    // its row is lower.
    EXPECT_EQ(rows.at(1)->closed(), nullptr);
    EXPECT_GT(rows.at(0)->height(), rows.at(1)->height());

    for (const HistoryRow* row : rows) {
        // The time column has the same place and width in every row, however long its text, so
        // that the summaries line up.
        EXPECT_EQ(row->when()->width(), 78);
        EXPECT_EQ(row->when()->x(), 8);
        EXPECT_EQ(row->summary()->text(), row->entry().spec.summary());
        EXPECT_EQ(row->graphButton()->size(), QSize(30, 30));
        EXPECT_EQ(row->presetButton()->size(), QSize(30, 30));
        EXPECT_EQ(row->againButton()->text(), QStringLiteral("もう一度"));
        EXPECT_TRUE(row->againButton()->isEnabled());
        // The again button sits at the trailing edge, the texts end before the graph button.
        EXPECT_EQ(row->againButton()->geometry().right() + 1, row->width() - 8);
        // The summary's right end is mapped into the row's coordinates before it is compared; at
        // least 10 pixels stay free before the button.
        EXPECT_LE(row->summary()->mapTo(row, QPoint(row->summary()->width(), 0)).x(), row->graphButton()->x() - 10);
    }
    // The long summary of the older run does not fit: it ends in an ellipsis.
    const ElidedLabel* cut = rows.at(2)->summary();
    EXPECT_TRUE(cut->shownText().endsWith(QStringLiteral("…")));
    // Without its last character, the ellipsis, the shown text must be the beginning of the full
    // one: it is cut at the end, not in the middle.
    EXPECT_TRUE(cut->text().startsWith(cut->shownText().chopped(1)));
}

TEST_F(HistoryTest, TheGraphButtonIsFadedWithoutSamples)
{
    const HistoryEntry with = finished(at(10, 0), QStringLiteral("2"), 600);
    const HistoryEntry without = finished(at(9, 0), QStringLiteral("2"), 600);
    // Samples are stored under the run's id, so only the first of two otherwise similar runs has a
    // graph to show.
    SampleStore::save({sampleAt(at(10, 1))}, with.id);
    AppModel& m = modelWith({with, without});
    auto list = makeList(m, QStringLiteral("history-graphs"));
    ASSERT_EQ(list->rows().size(), 2);

    const IconButton* on = list->rows().at(0)->graphButton();
    EXPECT_TRUE(on->isEnabled());
    EXPECT_EQ(on->toolTip(), ToolTip::plain(QStringLiteral("この回のグラフを表示")));
    const IconButton* off = list->rows().at(1)->graphButton();
    EXPECT_FALSE(off->isEnabled());
    EXPECT_EQ(off->disabledOpacity(), 0.35);
    EXPECT_EQ(off->toolTip(), ToolTip::plain(QStringLiteral("この回の記録はありません")));
    // The tooltip tells why the button is off, while the accessible name goes on naming the
    // action.
    EXPECT_EQ(off->accessibleName(), QStringLiteral("グラフを表示"));
    EXPECT_EQ(list->rows().at(1)->presetButton()->toolTip(),
              ToolTip::plain(QStringLiteral("この内容をプリセットにする")));
    EXPECT_EQ(list->rows().at(1)->presetButton()->accessibleName(), QStringLiteral("プリセットにする"));
}

// A run that starts while the list is open shows up at once, recorded, without a way to start again.
TEST_F(HistoryTest, TheRunningRunFollowsTheModelButNotTheTick)
{
    AppModel& m = modelWith({finished(at(8, 0), QStringLiteral("1"), 1800)});
    auto list = std::make_unique<HistoryList>(
        m, *m_samples, [this] { ++closes; }, clock());
    WidgetShots::grab(list.get(), QStringLiteral("history-before-run"));
    ASSERT_EQ(list->rows().size(), 1);

    // Starting puts the new run at the front of the history, so the older row moves to the second
    // place.
    m.start(durationSpec(QStringLiteral("2")));
    ASSERT_EQ(m.phase(), Phase::running);
    WidgetShots::grab(list.get(), QStringLiteral("history-running"));
    ASSERT_EQ(list->rows().size(), 2);
    const HistoryRow* running = list->rows().first();
    EXPECT_EQ(running->entry().id, m.history().first().id);
    EXPECT_EQ(running->result()->text(), QStringLiteral("動いています"));
    EXPECT_TRUE(running->graphButton()->isEnabled());
    EXPECT_FALSE(running->againButton()->isEnabled());
    // The older run cannot be started again either while one is running.
    EXPECT_FALSE(list->rows().at(1)->againButton()->isEnabled());

    m_time = m_time.addSecs(1);
    m_timers.fireAll();
    // The same pointer means that the tick left the rows alone. Building them anew each second
    // would take hover and focus from the row in use.
    EXPECT_EQ(list->rows().first(), running);

    m.finish(FinishReason::user);
    // The finished run keeps its entry, so there are still two rows. The first is fetched again,
    // as running may no longer point to a row.
    ASSERT_EQ(list->rows().size(), 2);
    EXPECT_NE(list->rows().first()->result()->text(), QStringLiteral("動いています"));
}

TEST_F(HistoryTest, WhileBusyAgainIsDisabled)
{
    AppModel& m = modelWith({finished(at(8, 0), QStringLiteral("1"), 1800)});
    auto list = makeList(m, QStringLiteral("history-idle"));
    // Turning the lid guard on leaves the model busy until completeStart() delivers the answer,
    // which gives the test the time in between to look at the button.
    m.setLidGuard(true);
    ASSERT_TRUE(m.isBusy());
    EXPECT_FALSE(list->rows().first()->againButton()->isEnabled());
    m_lid.completeStart(AdminResult::ok());
    ASSERT_FALSE(m.isBusy());
    EXPECT_TRUE(list->rows().first()->againButton()->isEnabled());
}

TEST_F(HistoryTest, ManyRunsScrollUnderAFixedHeader)
{
    QList<HistoryEntry> entries;
    // Runs one hour apart, newest first, with keys going round from 1 to 9: i = 8 gives "9", i = 9
    // gives "1" again.
    for (int i = 0; i < 30; ++i)
        entries << finished(at(11, 0).addSecs(-3600 * i), QString::number(i % 9 + 1), 600);
    AppModel& m = modelWith(entries);
    auto list = makeList(m, QStringLiteral("history-many"));
    ASSERT_EQ(list->rows().size(), 30);
    QScrollArea* scroll = list->scrollArea();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->height(), 360);
    EXPECT_GT(scroll->widget()->height(), 360);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    // The note's bottom edge in the list's coordinates, taken before scrolling; it must be the
    // same once the rows are at their end.
    const int headerBottom = list->limitNote()->mapTo(list.get(), QPoint(0, list->limitNote()->height())).y();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    EXPECT_EQ(list->limitNote()->mapTo(list.get(), QPoint(0, list->limitNote()->height())).y(), headerBottom);
    // Top margin, header, gap, the rows' capped height and bottom margin: the list is 400 pixels
    // plus its header.
    EXPECT_EQ(list->height(), 16 + list->limitNote()->parentWidget()->height() + 8 + 360 + 16);
}

TEST_F(HistoryTest, TheButtonOpensThePopoverAndEveryActionClosesItFirst)
{
    const HistoryEntry recorded = finished(at(10, 0), QStringLiteral("3"), 600);
    SampleStore::save({sampleAt(at(10, 1))}, recorded.id);
    AppModel& m = modelWith({recorded});
    QWidget window;
    window.resize(600, 400);
    auto* button = new HistoryButton(m, *m_samples, &window, clock());
    button->move(500, 4);
    WidgetShots::grab(&window, QStringLiteral("history-window"));
    EXPECT_EQ(button->toolTip(), ToolTip::plain(QStringLiteral("最近の履歴")));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("最近の履歴"));
    EXPECT_EQ(button->size(), QSize(32, 32));

    // Opens the popover with a click and returns its first row, or null if there is none. Each
    // step below calls it again and does not use a row from an earlier opening.
    const auto open = [&]() -> HistoryRow* {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(button->isShown());
        if (!button->list() || button->list()->rows().isEmpty())
            return nullptr;
        WidgetShots::grab(button->popover(), QStringLiteral("history-popover"));
        // Below the button.
        EXPECT_GT(button->popover()->y(), button->mapToGlobal(QPoint(0, 31)).y());
        return button->list()->rows().first();
    };
    // Closing is waited for, since it need not be finished when the click returns.
    const auto closedNow = [&] { return TestEnv::waitUntil([&] { return !button->isShown(); }); };

    // The graph opens the run's window.
    HistoryRow* row = open();
    ASSERT_NE(row, nullptr);
    // Only the difference counts, as other windows may be open already.
    const qsizetype windows = GraphWindows::count();
    QTest::mouseClick(row->graphButton(), Qt::LeftButton);
    ASSERT_TRUE(closedNow());
    EXPECT_EQ(GraphWindows::count(), windows + 1);
    QWidget* graph = GraphWindows::makeWindow(*m_samples, recorded.id, QString());
    EXPECT_TRUE(graph->isVisible());
    graph->hide();

    // The star adds an unnamed preset first and opens the presets tab on it, once the popover is closed.
    bool shownAtOpening = true;
    // Replaces the callback from modelWith(). shownAtOpening starts as true, so the check below
    // fails both when the popover is still open and when the callback never runs.
    m.setOnShowSettings([&] {
        shownAtOpening = button->isShown();
        ++opened;
    });
    // With a preset already there, first() below shows that the new one goes before it and not to
    // the end.
    m.addPreset(QStringLiteral("前から"), QStringLiteral("movie"), durationSpec(QStringLiteral("5")), nullptr);
    row = open();
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->presetButton(), Qt::LeftButton);
    ASSERT_TRUE(closedNow());
    ASSERT_EQ(m.presets().size(), 2);
    const UserPreset made = m.presets().first();
    EXPECT_TRUE(made.name.isEmpty());
    EXPECT_EQ(made.icon, QStringLiteral("coffee"));
    EXPECT_EQ(made.spec, recorded.spec);
    EXPECT_EQ(m.selectedPresetID(), made.id);
    EXPECT_EQ(m.settingsTab(), SettingsTab::presets);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(shownAtOpening);

    // Again starts the same run.
    row = open();
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->againButton(), Qt::LeftButton);
    ASSERT_TRUE(closedNow());
    EXPECT_EQ(m.phase(), Phase::running);
    // The key of the recorded run becomes the model's choice, and the newest history entry has the
    // same spec.
    EXPECT_EQ(m.choice(), QStringLiteral("3"));
    EXPECT_EQ(m.history().first().spec, recorded.spec);

    // A second click on the button closes it too.
    open();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(closedNow());
}

// Every line of a shown row is as tall as the fonts that draw it, descent included, and lies
// inside the row: the result line under the summary is not cut at its bottom.
TEST_F(HistoryTest, EachLineOfAShownRowHasRoomForItsDescent)
{
    m_time = at(12, 0);
    // The closed time gives this run the optional third line; the other run has only two.
    HistoryEntry closed = finished(at(9, 41), QStringLiteral("2"), 3600);
    closed.closedSeconds = 1800;
    closed.closedMaxChip = 62.5;
    AppModel& m = modelWith({closed, finished(at(8, 0), QStringLiteral("1"), 1800)});
    auto list = makeList(m, QStringLiteral("history-lines"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    for (const HistoryRow* row : list->rows()) {
        int bottom = 0;
        for (const ElidedLabel* line : {row->summary(), row->result(), row->closed()}) {
            if (!line)
                continue;
            SCOPED_TRACE(line->text().toStdString());
            // Laying out the same text measures the fonts that really draw it. A Japanese glyph
            // may come from a fallback font with a deeper descent than the label's own font
            // reports.
            QTextLayout layout(line->text(), line->font());
            layout.beginLayout();
            const QTextLine laid = layout.createLine();
            layout.endLayout();
            EXPECT_GE(line->height(), laid.ascent() + laid.descent());
            const QRect inRow(line->mapTo(row, QPoint()), line->size());
            EXPECT_TRUE(row->rect().contains(inRow));
            EXPECT_GE(inRow.top(), bottom) << "lines do not overlap";
            // QRect::bottom() is the last pixel row inside, so the next line may start one below:
            // a line at 4 with height 20 ends at 23 and leaves 24.
            bottom = inRow.bottom() + 1;
        }
    }
}

// Tab in the popover goes from control to control; the scrolling area around the rows, which
// draws no focus, is no stop.
TEST_F(HistoryTest, TabInThePopoverNeverStopsOnTheScrollingArea)
{
    QList<HistoryEntry> entries;
    for (int i = 0; i < 12; ++i)
        entries << finished(at(11, 0).addSecs(-3600 * i), QString::number(i % 9 + 1), 600);
    AppModel& m = modelWith(entries);
    QWidget window;
    window.resize(600, 400);
    auto* button = new HistoryButton(m, *m_samples, &window, clock());
    WidgetShots::grab(&window, QStringLiteral("history-window"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isShown());
    ASSERT_NE(button->list(), nullptr);
    QScrollArea* scroll = button->list()->scrollArea();
    ASSERT_NE(scroll, nullptr);
    QWidget* popover = button->popover();
    QSet<QWidget*> stops;
    // More than two rounds of the 24 expected stops, so each is reached wherever the focus starts;
    // the set drops the repeats.
    for (int i = 0; i < 60; ++i) {
        // While nothing in the popover has the focus, the key goes to the popover itself.
        QTest::keyClick(popover->focusWidget() ? popover->focusWidget() : popover, Qt::Key_Tab);
        if (QWidget* focus = popover->focusWidget())
            stops.insert(focus);
    }
    // No samples are stored here, so the graph buttons are disabled and take no focus; the preset
    // and again buttons remain.
    EXPECT_EQ(stops.size(), 2 * 12); // each row's two buttons
    EXPECT_FALSE(stops.contains(scroll));
}

// With a limit read from a damaged settings file every stored entry stays, however many: the list
// shows no more of them than the largest limit would.
TEST_F(HistoryTest, AnUntrustedLimitShowsNoMoreRowsThanTheLargestLimit)
{
    const QDateTime start = clock()().addDays(-1);
    QList<HistoryEntry> entries;
    for (int i = 0; i < 150; ++i)
        entries << finished(start.addSecs(-60 * i), QStringLiteral("1"), 60);
    // The byte 0xff is not valid UTF-8, so the line cannot be taken at its word although it reads
    // 100. It is written before modelWith(), as the model is made there.
    writeFile(Paths::appConfigFile(), "HISTORY_LIMIT=100\xff\n");
    AppModel& m = modelWith(entries);
    // The model has dropped none of the stored runs; only the display is limited.
    ASSERT_EQ(m.history().size(), 150);
    const HistoryList list(
        m, *m_samples, [] {}, clock());
    ASSERT_EQ(list.rows().size(), Settings::historyLimits.back());
    // The last row is entry 99 counted from zero, so the 100 newest runs are shown and the 50
    // oldest are not.
    EXPECT_EQ(list.rows().last()->entry().id, entries.at(99).id);
}
