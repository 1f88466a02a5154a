/*
 * Checks how the model keeps its history of runs and their sample files on disk, and above all
 * when sample files may be deleted. A run is recorded by recordStart() and later recordFinish(),
 * with closed stretches added between; starting, trimming and clearing also remove sample files
 * that are no longer wanted. A history that cannot be read is set aside as a copy, and while that
 * copy stays, pruning holds back. Several tests damage files before the model is made and add an
 * orphan, a sample file no history names, whose fate shows whether pruning ran.
 */
#include "model/ConfigStore.h"
#include "model/PresetStore.h"
#include "model/RecordJson.h"
#include "services/SampleStore.h"
#include "support/AppModelHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Histories are written before makeModel(), because the model loads its list when it is made; the
// tests damage the file in the same gap.
class AppModelHistoryTest : public AppModelHarness {
protected:
    // Finished runs, newest first, each with a sample file.
    QList<HistoryEntry> finishedRuns(int count)
    {
        QList<HistoryEntry> entries;
        for (int i = 0; i < count; ++i) {
            HistoryEntry e;
            // Entry 0 starts at 11:00, entry 2 at 10:40: the newest first, as the model keeps its
            // list.
            e.startedAt = at(11, 0).addSecs(-600 * i);
            e.guardedSeconds = 60;
            e.reason = QStringLiteral("user");
            entries << e;
            SampleStore::save(oneSample(e.startedAt), e.id);
        }
        PresetStore::save(entries, PresetStore::historyFile());
        return entries;
    }
    static QList<Sample> oneSample(const QDateTime& t)
    {
        Sample sample;
        sample.t = t;
        return {sample};
    }
    static ClosedSummary closed(qint64 seconds, std::optional<double> chip)
    {
        ClosedSummary s;
        s.seconds = seconds;
        s.max.chip = chip;
        return s;
    }
    // Reads the file anew, to compare the disk with the list in memory. A missing or unreadable
    // file also gives an empty list, so expecting an empty one needs a separate check that the
    // file exists.
    QList<HistoryEntry> stored() const
    {
        return PresetStore::load<HistoryEntry>(PresetStore::historyFile()).value_or(QList<HistoryEntry>{});
    }
};

} // namespace

TEST_F(AppModelHistoryTest, CurrentSpecDescribesTheSetupState)
{
    // 77 has a bundle id but no name, 78 a name but no bundle id, and 79 is not listed at all; of
    // the three only 77 gives a spec.
    m_apps.apps = {{77, QStringLiteral("org.gnome.Calculator"), std::nullopt, QString(), true},
                   {78, QString(), QStringLiteral("名前だけ"), QString(), true}};
    AppModel& m = makeModel();
    m.setUntilTime(at(7, 45));
    struct Case {
        const char* name;
        QString choice;
        QString text;
        std::optional<qint32> pid;
        std::optional<RunSpec::Kind> kind;
    };
    // An empty kind means that no spec can be given. Blank or zero custom text means a run without
    // end, while text that is no number gives none, so a typing error does not become an endless
    // run.
    const Case cases[] = {
        {"duration", QStringLiteral("3"), {}, {}, RunSpec::Kind::duration},
        {"until", QStringLiteral("t"), {}, {}, RunSpec::Kind::until},
        {"custom", QStringLiteral("i"), QStringLiteral("\t90 "), {}, RunSpec::Kind::custom},
        {"custom blank", QStringLiteral("i"), QStringLiteral("  "), {}, RunSpec::Kind::infinite},
        {"custom zero", QStringLiteral("i"), QStringLiteral("0"), {}, RunSpec::Kind::infinite},
        {"custom unreadable", QStringLiteral("i"), QStringLiteral("abc"), {}, std::nullopt},
        {"watch", QStringLiteral("w"), {}, 77, RunSpec::Kind::watch},
        {"watch without bundle id", QStringLiteral("w"), {}, 78, std::nullopt},
        {"watch quit", QStringLiteral("w"), {}, 79, std::nullopt},
        {"watch none", QStringLiteral("w"), {}, {}, std::nullopt},
        {"no end", QStringLiteral("n"), {}, {}, RunSpec::Kind::infinite},
        {"unknown", QStringLiteral("z"), {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        m.setChoice(c.choice);
        m.setCustomText(c.text);
        m.setWatchPID(c.pid);
        const auto spec = m.currentSpec();
        ASSERT_EQ(spec.has_value(), c.kind.has_value()) << c.name;
        if (spec) {
            EXPECT_EQ(spec->kind, *c.kind) << c.name;
        }
    }

    m.setChoice(QStringLiteral("3"));
    EXPECT_EQ(m.currentSpec()->durationKey, QStringLiteral("3"));
    m.setChoice(QStringLiteral("t"));
    EXPECT_EQ(m.currentSpec()->untilHour, 7);
    EXPECT_EQ(m.currentSpec()->untilMinute, 45);
    m.setChoice(QStringLiteral("i"));
    m.setCustomText(QStringLiteral("90"));
    // The text is read as minutes: 90 * 60 = 5400.
    EXPECT_EQ(m.currentSpec()->customSeconds, 5400);
    m.setChoice(QStringLiteral("w"));
    m.setWatchPID(77);
    EXPECT_EQ(m.currentSpec()->appBundleID, QStringLiteral("org.gnome.Calculator"));
    EXPECT_EQ(m.currentSpec()->appName, std::nullopt);
}

TEST_F(AppModelHistoryTest, CurrentSpecCarriesTheSettingsOfTheRun)
{
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("n"));
    const RunSpec plain = *m.currentSpec();
    EXPECT_TRUE(plain.preventDisplay);
    EXPECT_EQ(plain.thenAction, QStringLiteral("none"));
    EXPECT_FALSE(plain.lid);
    EXPECT_FALSE(plain.conditions); // all off: none
    EXPECT_FALSE(plain.dimMinutes);

    m.editSettings([](Settings& s) {
        s.setDisplay(DisplayChoice::dim);
        s.dimMinutes = 10;
        s.thenAction = ThenAction::sleep;
        s.conditions.batteryFloor = 20;
    });
    m.setLidGuard(true);
    const RunSpec spec = *m.currentSpec();
    EXPECT_EQ(spec.dimMinutes, 10);
    EXPECT_EQ(spec.thenAction, QStringLiteral("sleep"));
    EXPECT_EQ(spec.conditions, m.settings().conditions);
    EXPECT_TRUE(spec.lid);
}

TEST_F(AppModelHistoryTest, NewRunAtTheLimitDropsTheOldestAndItsSamples)
{
    // Ten stored runs and the new one make eleven, so old[9] leaves with its samples and old[8]
    // becomes the last.
    const QList<HistoryEntry> old = finishedRuns(10);
    Settings settings;
    settings.historyLimit = 10;
    ConfigStore::save(settings);
    AppModel& m = makeModel();
    RunSpec spec;
    spec.durationKey = QStringLiteral("1");

    m.recordStart(spec);

    ASSERT_EQ(m.history().size(), 10);
    const HistoryEntry first = m.history().first();
    EXPECT_EQ(first.spec, spec);
    EXPECT_EQ(first.startedAt, m_time);
    // An entry without guarded seconds is a run still open; recordFinish() fills them in.
    EXPECT_FALSE(first.guardedSeconds);
    EXPECT_EQ(m.history().mid(1), old.first(9));
    EXPECT_EQ(stored(), m.history());
    EXPECT_FALSE(SampleStore::exists(old.last().id));
    EXPECT_TRUE(SampleStore::exists(old[8].id));
    EXPECT_EQ(m_samples->runID(), first.id);
}

TEST_F(AppModelHistoryTest, TrimKeepsTheNewestWithinTheLimit)
{
    const QList<HistoryEntry> old = finishedRuns(12);
    AppModel& m = makeModel();
    ASSERT_EQ(m.history().size(), 12);

    m.trimHistory(); // within the default limit of 30
    EXPECT_EQ(m.history().size(), 12);

    m.editSettings([](Settings& s) { s.historyLimit = 10; });
    m.trimHistory();

    EXPECT_EQ(m.history(), old.first(10));
    EXPECT_EQ(stored(), old.first(10));
    EXPECT_TRUE(SampleStore::exists(old[9].id));
    EXPECT_FALSE(SampleStore::exists(old[10].id));
    EXPECT_FALSE(SampleStore::exists(old[11].id));
}

TEST_F(AppModelHistoryTest, FinishAndClosedStretchesGoToTheOpenEntryOnly)
{
    finishedRuns(1);
    AppModel& m = makeModel();
    m.recordStart(RunSpec());

    // The seconds add up, 120 + 300 + 5 = 425, and the highest chip value, 70, stays; the stretch
    // without one does not erase it. After the first finish the entry is closed, so the second
    // finish and the last stretch, with its 99, change nothing.
    m.recordClosed(closed(120, 70));
    m.recordClosed(closed(300, 64));
    m.recordClosed(closed(5, std::nullopt));
    m.recordFinish(425, FinishReason::timeup);
    m.recordFinish(9, FinishReason::user);
    m.recordClosed(closed(60, 99));

    const HistoryEntry entry = m.history().first();
    EXPECT_EQ(entry.closedSeconds, 425);
    EXPECT_EQ(entry.closedMaxChip, 70);
    EXPECT_EQ(entry.guardedSeconds, 425);
    EXPECT_EQ(entry.reason, QStringLiteral("timeup"));
    EXPECT_EQ(stored(), m.history());
    EXPECT_EQ(m.history()[1].guardedSeconds, 60); // the earlier run is untouched
}

TEST_F(AppModelHistoryTest, ClearingDuringARunKeepsOnlyThatRunsSamples)
{
    const QList<HistoryEntry> old = finishedRuns(3);
    AppModel& m = makeModel();
    m.recordStart(RunSpec());
    const QUuid running = m.history().first().id;
    SampleStore::save(oneSample(m_time), running);

    m.clearHistory();

    EXPECT_TRUE(m.history().isEmpty());
    // Clearing writes an empty list rather than removing the file; this check must come first, as
    // stored() is empty in both cases.
    ASSERT_TRUE(QFileInfo::exists(PresetStore::historyFile()));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(SampleStore::exists(running));
    for (const HistoryEntry& e : old)
        EXPECT_FALSE(SampleStore::exists(e.id));

    // The run goes on without an entry. What it reports later must not bring one back.
    m.recordClosed(closed(30, 50));
    m.recordFinish(60, FinishReason::user);
    EXPECT_TRUE(m.history().isEmpty());
}

TEST_F(AppModelHistoryTest, ClearingWithoutARunRemovesEverySampleFile)
{
    const QList<HistoryEntry> old = finishedRuns(2);
    AppModel& m = makeModel();

    m.clearHistory();

    for (const HistoryEntry& e : old)
        EXPECT_FALSE(SampleStore::exists(e.id));
}

TEST_F(AppModelHistoryTest, TwoInstancesKeepEachOthersRunsAndResults)
{
    AppModel& first = makeModel();
    AppModel second(services());
    RunSpec a;
    a.durationKey = QStringLiteral("1");
    RunSpec b;
    b.kind = RunSpec::Kind::infinite;

    first.recordStart(a);
    const QUuid runA = first.history().first().id;
    SampleStore::save(oneSample(m_time), runA);
    m_time = m_time.addSecs(60);
    // The second model has to take in run A from the file before it writes. With its own list
    // alone it would drop the entry and prune the samples of runA as named by nothing.
    second.recordStart(b); // its list was loaded before the first run began
    const QUuid runB = second.history().first().id;
    EXPECT_TRUE(SampleStore::exists(runA)) << "the other run's samples stay";
    ASSERT_EQ(stored().size(), 2);

    // The first stops (as when the second asked it to), then the second ends its own run.
    first.recordFinish(60, FinishReason::user);
    // The list in the second model may still show run A as open, so the result of A has to come
    // from the file, while that of B comes from memory.
    second.recordFinish(30, FinishReason::timeup);

    const QList<HistoryEntry> both = stored();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].id, runB);
    EXPECT_EQ(both[0].reason, QStringLiteral("timeup"));
    EXPECT_EQ(both[1].id, runA);
    EXPECT_EQ(both[1].reason, QStringLiteral("user")) << "the first run's result survives";
    EXPECT_EQ(second.history(), both);
}

TEST_F(AppModelHistoryTest, AHistoryLongerThanTheLimitIsTrimmedWhenLoaded)
{
    const QList<HistoryEntry> old = finishedRuns(12);
    Settings settings;
    settings.historyLimit = 10;
    ConfigStore::save(settings);

    AppModel& m = makeModel();
    // Only the list in memory is cut to 10; the file keeps its 12 until recordStart() writes the
    // new run and the nine newest old ones.
    EXPECT_EQ(m.history(), old.first(10));
    EXPECT_EQ(stored(), old) << "the file waits for the next write";

    m.recordStart(RunSpec());
    EXPECT_EQ(stored().size(), 10);
    EXPECT_EQ(stored().mid(1), old.first(9));
}

TEST_F(AppModelHistoryTest, SamplesOfAKeptAsideHistoryStay)
{
    const QList<HistoryEntry> old = finishedRuns(2);
    QByteArray damaged = readFile(PresetStore::historyFile());
    // Both entries now hold a number where a text belongs, so the JSON parses and the loading
    // still fails.
    damaged.replace("\"reason\": \"user\"", "\"reason\": 5"); // whole text, yet it no longer reads
    writeFile(PresetStore::historyFile(), damaged);
    // With a history that reads, pruning would delete this file, so it shows whether pruning ran.
    const QUuid orphan = QUuid::createUuid(); // a run that nothing names
    SampleStore::save(oneSample(m_time), orphan);

    AppModel& m = makeModel();
    ASSERT_TRUE(m.history().isEmpty());
    m.recordStart(RunSpec());

    EXPECT_EQ(readFile(PresetStore::historyFile() + QStringLiteral(".unreadable")), damaged);
    EXPECT_TRUE(SampleStore::exists(orphan)) << "nothing is pruned while the copy is read aside";
    for (const HistoryEntry& e : old)
        EXPECT_TRUE(SampleStore::exists(e.id));

    const QStringList lines = TestEnv::logLines().filter(QStringLiteral("として残しました"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("このファイルを削除するまで、古い記録は削除しません。")));

    // The copy is read once; what it names is remembered. Whole JSON that does not load may have
    // named any run: it holds back until the user removes it, as the line says.
    const QString remembered = configDir() + QStringLiteral("history-kept-ids.json");
    // The copy is read in the background, so its ids may reach this file some time after
    // recordStart() has returned.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return QFileInfo::exists(remembered); }));
    for (const HistoryEntry& e : old)
        EXPECT_TRUE(readFile(remembered).contains(e.id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
    m.clearHistory();
    // Clearing twice, with the copy and without it: the orphan goes only the second time, while
    // the ids read from the copy keep the old runs' samples both times.
    EXPECT_TRUE(SampleStore::exists(orphan));
    ASSERT_TRUE(QFile::remove(PresetStore::historyFile() + QStringLiteral(".unreadable")));
    m.clearHistory();
    EXPECT_FALSE(SampleStore::exists(orphan));
    for (const HistoryEntry& e : old)
        EXPECT_TRUE(SampleStore::exists(e.id));

    destroyModel();
    AppModel& again = makeModel();
    again.recordStart(RunSpec());
    again.clearHistory();
    for (const HistoryEntry& e : old)
        EXPECT_TRUE(SampleStore::exists(e.id));
}

// What a full disk, a restored backup, a careless chmod or a wrong link leave where the history of
// two earlier runs was, or where its kept copy is. No run's samples go while it cannot be read.
TEST_F(AppModelHistoryTest, NoSamplesGoWhileAHistoryOrAKeptCopyCannotBeRead)
{
    const auto native = [](const QString& path) { return QFile::encodeName(path); };
    // Opening a FIFO to read waits for a writer that never comes, so code that just opened the
    // file would hang here. ASSERT_* returns from the helper alone, not from the test.
    const auto fifo = [&](const QString& path) {
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(native(path).constData(), 0600), 0);
    };
    const auto folder = [](const QString& path) {
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    };
    // /dev/zero has no end, so reading it whole would never finish. A link to nothing does not
    // exist for QFileInfo::exists(), although something stands at the path, and must not be taken
    // for no history at all.
    const auto link = [](const QString& to) {
        return [to](const QString& path) {
            QFile::remove(path);
            ASSERT_TRUE(QFile::link(to, path));
        };
    };
    // Root reads a file of mode 000: there the file cannot be read by being a FIFO instead.
    const auto mode000 = [&](const QString& path) {
        if (::geteuid() == 0)
            return fifo(path);
        ASSERT_EQ(::chmod(native(path).constData(), 0), 0);
    };
    const QString history = PresetStore::historyFile();
    const QString copy = history + QStringLiteral(".unreadable");
    // Moves the good history to the copy's name and damages it there, which leaves no history
    // file. The damage is captured by value because the returned function outlives this call.
    const auto kept = [&](std::function<void(const QString&)> damage) {
        return [damage, copy](const QString& path) {
            ASSERT_TRUE(QFile::rename(path, copy));
            damage(copy);
        };
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> damage;
    } cases[] = {
        {"history of mode 000", mode000},
        {"a folder for the history", folder},
        {"a FIFO for the history", fifo},
        {"the history a link to a device", link(QStringLiteral("/dev/zero"))},
        {"the history a link to nothing", link(home() + QStringLiteral("/gone"))},
        {"a kept copy of mode 000", kept(mode000)},
        {"a kept copy that is a FIFO", kept(fifo)},
        {"a kept copy that is a folder", kept(folder)},
        {"a kept copy that links to a device", kept(link(QStringLiteral("/dev/zero")))},
        {"a kept copy that links to nothing", kept(link(home() + QStringLiteral("/gone")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<HistoryEntry> old = finishedRuns(2);
        c.damage(history);

        AppModel& m = makeModel();
        // The first start meets the damage; the second comes after any background reading is done
        // and with a finished run in the list. Neither may prune.
        m.recordStart(RunSpec());
        const QUuid next = m.history().first().id;
        SampleStore::save(oneSample(m_time), next);
        // Whatever is read aside must end, a FIFO or not; then the next run prunes nothing either.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        m.recordFinish(60, FinishReason::user);
        m.recordStart(RunSpec());
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));

        for (const HistoryEntry& e : old)
            EXPECT_TRUE(SampleStore::exists(e.id));
        EXPECT_TRUE(SampleStore::exists(next));
        destroyModel();
        // The next case must find no copy: QFile::rename() does not overwrite, so kept() would
        // fail on one left behind. The model goes first, so that it cannot write into the folder
        // again.
        QDir(configDir()).removeRecursively();
    }
}

// What a full disk, a crash of the disk or a restored backup leave in a history that still opens:
// a copy that may have named any run. No run's samples go while it stays; none of it hangs on
// permissions, so it holds for root too.
TEST_F(AppModelHistoryTest, NoSamplesGoWhileAHistoryOrAKeptCopyIsDamagedInItsContent)
{
    const QString history = PresetStore::historyFile();
    const QString copy = history + QStringLiteral(".unreadable");
    const auto replaced = [&](const QByteArray& text) {
        return [this, text](const QString& path) { writeFile(path, text); };
    };
    // Cuts in the middle of the text, so the first entries can still be seen though the whole no
    // longer parses.
    const auto halved = [this](const QString& path) {
        writeFile(path, readFile(path).first(readFile(path).size() / 2));
    };
    // The damaged history was kept aside earlier; a valid history of another run stands beside it.
    const auto kept = [&](std::function<void(const QString&)> damage) {
        // The history in use would allow pruning by itself, so here the copy alone must hold it
        // back. The path argument is not needed, as both paths are captured.
        return [this, damage, history, copy](const QString&) {
            ASSERT_TRUE(QFile::rename(history, copy));
            damage(copy);
            HistoryEntry other;
            other.startedAt = at(11, 30);
            other.guardedSeconds = 30;
            PresetStore::save(QList<HistoryEntry>{other}, history);
            SampleStore::save(oneSample(other.startedAt), other.id);
        };
    };
    // Whole JSON that is no history.
    const auto quotedStart = [this](const QString& path) {
        // Half the text, with its quotes and line breaks escaped and quotes put around it, is one
        // valid JSON string that still contains ids.
        QByteArray start = readFile(path);
        start = start.first(start.size() / 2).replace("\"", "\\\"").replace("\n", "\\n");
        writeFile(path, "\"" + start + "\"");
    };
    const auto brokenId = [this](const QString& path) {
        QByteArray text = readFile(path);
        // The searched text is 7 characters long, so + 10 hits the fourth character of the last id
        // in the file and leaves its length alone.
        text[text.lastIndexOf("\"id\": \"") + 10] = 'g';
        writeFile(path, text);
    };
    // Here both files parse and neither gives an id, which must not be read as a history without
    // runs.
    const auto emptiedBesideList = [&](const QString& path) {
        ASSERT_TRUE(QFile::rename(path, copy));
        writeFile(copy, "[1]");
        writeFile(path, "[]");
    };
    // The rows go from text that does not parse to JSON of the wrong shape. The 200000 brackets
    // must be turned down without following them until the stack runs out.
    const struct {
        const char* name;
        std::function<void(const QString&)> damage;
    } cases[] = {
        {"history empty", replaced({})},
        {"history of NUL bytes", replaced(QByteArray(4096, '\0'))},
        {"history cut to half", halved},
        {"history nested 200000 deep", replaced(QByteArray(200'000, '['))},
        {"a kept copy cut to half", kept(halved)},
        {"a kept copy that is empty", kept(replaced({}))},
        {"history a number", replaced("42")},
        {"history an object", replaced("{\"id\":\"x\"}")},
        {"history a list of a number", replaced("[1]")},
        {"history a string holding its start", quotedStart},
        {"history with a letter in an id that is no hex digit", brokenId},
        {"a kept copy that is a list of a number", kept(replaced("[1]"))},
        {"an empty history beside a kept list of a number", emptiedBesideList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<HistoryEntry> old = finishedRuns(3);
        c.damage(history);
        const QUuid orphan = QUuid::createUuid(); // named nowhere: it too may have been in the lost part
        SampleStore::save(oneSample(m_time), orphan);

        QList<QUuid> runs;
        // Two sessions of two runs give four starts at which samples could be pruned. In the
        // second session the history itself reads again and only the copy tells of the damage.
        for (int session = 0; session < 2; ++session) {
            AppModel& m = makeModel();
            for (int run = 0; run < 2; ++run) {
                m.recordStart(RunSpec());
                runs << m.history().first().id;
                SampleStore::save(oneSample(m_time), runs.last());
                ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
                m.recordFinish(60, FinishReason::user);
            }
            destroyModel();
        }

        for (const HistoryEntry& e : old)
            EXPECT_TRUE(SampleStore::exists(e.id));
        EXPECT_TRUE(SampleStore::exists(orphan));
        for (const QUuid& id : runs)
            EXPECT_TRUE(SampleStore::exists(id));
        QDir(configDir()).removeRecursively();
    }
}

TEST_F(AppModelHistoryTest, RemovingADamagedCopyLetsPruningGoOnAndTheRunsSeenInItStay)
{
    const QList<HistoryEntry> old = finishedRuns(3); // newest first: the first stands in the first half
    const QString history = PresetStore::historyFile();
    const QByteArray text = readFile(history);
    const QByteArray half = text.first(text.size() / 2);
    // Whether the id of a run can still be read in the half that is kept, in the spelling the file
    // uses.
    const auto shown = [&](const HistoryEntry& e) { return half.contains(RecordJson::uuidText(e.id).toLatin1()); };
    // The rest relies on these two. Where the cut leaves old[1] is open, so the last check on it
    // follows shown().
    ASSERT_TRUE(shown(old[0]));
    ASSERT_FALSE(shown(old[2]));
    writeFile(history, half);
    const QUuid orphan = QUuid::createUuid();
    SampleStore::save(oneSample(m_time), orphan);

    AppModel& m = makeModel();
    m.recordStart(RunSpec());
    const QUuid first = m.history().first().id;
    SampleStore::save(oneSample(m_time), first);
    const QStringList lines = TestEnv::logLines().filter(QStringLiteral("として残しました"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("Tavrel: 読めなかった history.json を history.json.unreadable として残しました。"
                                       "このファイルを削除するまで、古い記録は削除しません。"));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    m.recordFinish(60, FinishReason::user);
    m.recordStart(RunSpec());
    EXPECT_TRUE(SampleStore::exists(orphan)) << "held back while the copy stays";

    // The user removes the copy, as the line says: the next prune takes what nothing names.
    ASSERT_TRUE(QFile::remove(history + QStringLiteral(".unreadable")));
    m.recordFinish(60, FinishReason::user);
    m.recordStart(RunSpec());
    EXPECT_FALSE(SampleStore::exists(orphan));
    EXPECT_FALSE(SampleStore::exists(old[2].id)) << "in the lost half: nothing names it any more";
    for (const HistoryEntry& e : old)
        EXPECT_TRUE(!shown(e) || SampleStore::exists(e.id));

    // Seen in the damaged copy, they never go: not at a clearing, nor in a later session.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    m.clearHistory();
    destroyModel();
    AppModel& again = makeModel();
    again.recordStart(RunSpec());
    again.recordFinish(60, FinishReason::user);
    again.recordStart(RunSpec());
    again.clearHistory();
    EXPECT_TRUE(SampleStore::exists(old[0].id));
    EXPECT_EQ(SampleStore::exists(old[1].id), shown(old[1]));
    // Named by the cleared history alone and by no damaged copy, so it goes, which shows that
    // clearing does prune here.
    EXPECT_FALSE(SampleStore::exists(first));
}

TEST_F(AppModelHistoryTest, ABadByteInTheSettingsCostsNoRunOfTheHistory)
{
    // 40 runs are more than the default limit of 30. Were the settings given up for one bad byte,
    // the start would cut the oldest ones.
    const QList<HistoryEntry> old = finishedRuns(40);
    Settings settings;
    settings.historyLimit = 100;
    ConfigStore::save(settings);
    // An editor's Latin-1 "é" in another key.
    QByteArray appConfig = readFile(Paths::appConfigFile());
    // E9 followed by a line break is not valid UTF-8, so this line cannot be decoded as such; the
    // limit stands on another line and still counts.
    appConfig.replace("PUSH_TOPIC=\n", "PUSH_TOPIC=caf\xe9\n");
    writeFile(Paths::appConfigFile(), appConfig);

    AppModel& m = makeModel();
    EXPECT_EQ(m.settings().historyLimit, 100);
    m.setChoice(QStringLiteral("1"));
    m.start();

    ASSERT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(stored().size(), 41);
    EXPECT_EQ(stored().mid(1), old);
    for (const HistoryEntry& e : old)
        EXPECT_TRUE(SampleStore::exists(e.id));
}

TEST_F(AppModelHistoryTest, ALimitReadFromADamagedFileCutsNothingUntilTheUserSetsOne)
{
    const QList<HistoryEntry> old = finishedRuns(40);
    // The byte FF never occurs in UTF-8.
    writeFile(Paths::appConfigFile(), "HISTORY_LIMIT=100\xff\n"); // the limit's own line is lost

    AppModel& m = makeModel();
    // The default is reported but not applied: 40 runs stay although the limit says 30, because
    // that number was not chosen by the user.
    EXPECT_EQ(m.settings().historyLimit, 30);
    EXPECT_EQ(m.history(), old);
    m.setChoice(QStringLiteral("1"));
    m.start();
    m.finish(FinishReason::user);
    m.trimHistory();
    EXPECT_EQ(stored().size(), 41) << "neither the run's start nor its finish cuts";
    for (const HistoryEntry& e : old)
        EXPECT_TRUE(SampleStore::exists(e.id));

    // Now the limit is a real choice and cuts: the new run and old[0] to old[8] make ten, so
    // old[9] is the first to go.
    m.editSettings([](Settings& s) { s.historyLimit = 10; });
    m.trimHistory();
    EXPECT_EQ(stored().size(), 10);
    EXPECT_TRUE(SampleStore::exists(old[8].id));
    EXPECT_FALSE(SampleStore::exists(old[9].id));
}
