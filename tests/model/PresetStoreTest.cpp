/*
 * Checks how presets and history are read from and written to real files, by looking at the loaded
 * values, the bytes, the file modes and the captured log lines. load() gives no value both when
 * there is no file and when the file cannot be read; the log line tells the two apart. save() and
 * saveHistory() put an unreadable file aside under the ending ".unreadable" before they write.
 * saveHistory() takes a list before and after a change and lays just that difference over what the
 * file holds, trimmed to a limit.
 */
#include "model/PresetStore.h"
#include "model/RecordJson.h"
#include "model/Settings.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

#include <sys/stat.h>

namespace {

// TAVREL_TEST_DATA has to be a macro for a string literal, because it is joined with the folder
// name at compile time.
const QString records = QStringLiteral(TAVREL_TEST_DATA "/records/");

// Several tests count log lines without clearing them first, so they rely on starting with an
// empty log.
class PresetStoreTest : public TempHomeTest {
protected:
    QByteArray fixture(const char* name) const { return readFile(records + QLatin1String(name)); }
};

// A history file of one entry whose spec or fields are replaced by `entry`.
QByteArray historyWith(const char* entry)
{
    // The text is pasted between the braces unchecked, so a test can pass members that the reader
    // must refuse.
    return QByteArray("[{") + entry + "}]";
}

// A spec that reads without error, for tests about the other fields. It has no comma at its end,
// so a member added after it must bring its own, as the guardedSeconds cases do.
const char* const goodSpec =
    R"("spec": {"kind": "infinite", "lid": false, "preventDisplay": true, "thenAction": "none"})";

} // namespace

TEST_F(PresetStoreTest, FilesLiveInTheConfigurationFolder)
{
    EXPECT_EQ(PresetStore::presetsFile(), configDir() + QStringLiteral("presets.json"));
    EXPECT_EQ(PresetStore::historyFile(), configDir() + QStringLiteral("history.json"));
}

TEST_F(PresetStoreTest, FixturesRoundTripByteForByte)
{
    const auto presets = PresetStore::load<UserPreset>(records + QStringLiteral("presets.json"));
    ASSERT_TRUE(presets);
    ASSERT_EQ(presets->size(), 2);
    const UserPreset& full = presets->at(0);
    EXPECT_EQ(full.id, QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301")));
    EXPECT_EQ(full.spec.kind, RunSpec::Kind::watch);
    EXPECT_EQ(full.spec.appBundleID, QStringLiteral("org.kde.kdenlive"));
    EXPECT_EQ(full.spec.conditions->batteryFloor, 20);
    EXPECT_EQ(full.spec.dimMinutes, 10);
    // A member missing from the file reads as an empty optional, not as zero or an empty text,
    // which is what lets encode() leave it out again.
    EXPECT_FALSE(presets->at(1).spec.durationKey);
    EXPECT_FALSE(presets->at(1).spec.conditions);
    // Comparing bytes also pins the order of members, the spacing and the spelling of ids and
    // numbers. A change in any of these would pass a comparison of loaded values unnoticed.
    EXPECT_EQ(PresetStore::encode(*presets), fixture("presets.json"));

    const auto history = PresetStore::load<HistoryEntry>(records + QStringLiteral("history.json"));
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 2);
    EXPECT_EQ(history->at(0).startedAt, QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC));
    EXPECT_FALSE(history->at(0).guardedSeconds);
    // 71.5 has an exact binary form, so comparing for equality is sound here; a value such as 71.6
    // would depend on how it is parsed and printed.
    EXPECT_EQ(history->at(1).closedMaxChip, 71.5);
    EXPECT_EQ(history->at(1).reason, QStringLiteral("idle"));
    EXPECT_EQ(PresetStore::encode(*history), fixture("history.json"));
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(PresetStoreTest, SaveWritesAPrivateFileAndLoadGivesTheSameList)
{
    UserPreset p;
    // The quotes must be escaped in JSON, while the markup and the Japanese text must come back as
    // they went in.
    p.name = QStringLiteral("<b>会議</b> & \"資料\"");
    p.icon = QStringLiteral("school");
    p.spec.kind = RunSpec::Kind::until;
    p.spec.untilHour = 23;
    p.spec.untilMinute = 59;
    PresetStore::save(QList<UserPreset>{p}, PresetStore::presetsFile());

    EXPECT_EQ(PresetStore::load<UserPreset>(PresetStore::presetsFile()), QList<UserPreset>{p});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(PresetStore::presetsFile()).constData(), &st), 0);
    // The mask drops the file type bits from st_mode. The file may be read and written by its
    // owner alone; the folder has the execute bit as well, without which the owner could not open
    // anything in it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(configDir()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QByteArray text = readFile(PresetStore::presetsFile());
    EXPECT_TRUE(text.contains(RecordJson::uuidText(p.id).toLatin1())) << "upper-case id";
    EXPECT_FALSE(text.contains("null")) << "absent fields are left out";
}

TEST_F(PresetStoreTest, DatesAreWrittenInWholeSecondsUtc)
{
    HistoryEntry e;
    // 17:30 at nine hours ahead of UTC is 08:30 UTC. The 999 milliseconds show that the fraction
    // is cut off: rounding would give 08:30:01.
    e.startedAt = QDateTime(QDate(2026, 3, 1), QTime(17, 30, 0, 999), QTimeZone(9 * 3600));
    PresetStore::save(QList<HistoryEntry>{e}, PresetStore::historyFile());
    EXPECT_TRUE(readFile(PresetStore::historyFile()).contains("\"startedAt\": \"2026-03-01T08:30:00Z\""));

    const auto loaded = PresetStore::load<HistoryEntry>(PresetStore::historyFile());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->at(0).startedAt, QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC));
    EXPECT_NE(loaded->at(0), e) << "the fraction is gone";
}

// A date the reader takes may lie beyond the years a four-digit UTC date can say, after its offset
// or from a clock set far off: it is written as the nearest end, and the file still reads back whole.
TEST_F(PresetStoreTest, DatesAtAndPastTheEndsOfTheYearsReadBack)
{
    // Builds one whole history object, with only the id and the date open, so that a failed
    // reading can be put down to the date.
    const auto entry = [](const char* id, const char* startedAt) {
        return QByteArray(R"({"id": ")") + id + R"(", "startedAt": ")" + startedAt + "\", " + goodSpec + "}";
    };
    const QByteArray before = entry("3F2504E0-4F89-11D3-9A0C-0305E82C3301", "2026-03-01T08:30:00Z");
    // 23:00 at one hour behind UTC is midnight of 1 January 2026. The entries before and after the
    // tested one show that an extreme date does not cost the file its other entries.
    const QByteArray after = entry("9B1DEB4D-3B7D-4BAD-9BDD-2B0D7B3DCB6D", "2025-12-31T23:00:00-01:00");
    const char* const first = "0001-01-01T00:00:00Z";
    const char* const last = "9999-12-31T23:59:59Z";
    struct Case {
        const char* stored;
        const char* written;
    };
    // The offset decides which side of the end a date falls on. 22:00 on the last day at -05:00 is
    // 03:00 UTC in the year 10000, so the last second is written. 00:00 on the first day at -23:59
    // is 23:59 UTC the same day and is kept. 00:30 at +01:00 falls before year 1 and becomes the
    // first second.
    const Case cases[] = {
        {"0001-01-01T00:00:00Z", first},
        {"9999-12-31T23:59:59Z", last},
        {"0001-01-01T00:00:00-23:59", "0001-01-01T23:59:00Z"},
        {"9999-12-31T23:59:59+23:59", "9999-12-31T00:00:59Z"},
        {"9999-12-31T22:00:00-05:00", last},
        {"9999-12-31T23:59:59-23:59", last},
        {"0001-01-01T00:30:00+01:00", first},
        {"0001-01-01T00:00:00+23:59", first},
    };
    for (const Case& c : cases) {
        writeFile(PresetStore::historyFile(),
                  "[" + before + ", " + entry("1B4E28BA-2FA1-11D2-883F-0016D3CCA427", c.stored) + ", " + after + "]");
        const auto read = PresetStore::load<HistoryEntry>(PresetStore::historyFile());
        ASSERT_TRUE(read) << c.stored;
        // Saving what was just read turns the stored spelling into the written one; the second
        // load then proves that the reader takes the writer's own output.
        PresetStore::save(*read, PresetStore::historyFile());
        EXPECT_TRUE(readFile(PresetStore::historyFile()).contains(QByteArray("\"startedAt\": \"") + c.written + '"'))
            << c.stored;
        const auto again = PresetStore::load<HistoryEntry>(PresetStore::historyFile());
        ASSERT_TRUE(again) << c.stored;
        ASSERT_EQ(again->size(), 3) << c.stored;
        EXPECT_EQ(again->at(0), read->at(0)) << c.stored;
        EXPECT_EQ(again->at(1).startedAt, RecordJson::dateFrom(QString::fromLatin1(c.written))) << c.stored;
        EXPECT_EQ(again->at(2), read->at(2)) << c.stored;
        // A copy here would mean that save() had judged the stored text unreadable, although
        // load() took it.
        EXPECT_FALSE(QFileInfo::exists(PresetStore::historyFile() + QStringLiteral(".unreadable"))) << c.stored;
    }

    // A run started under a clock beyond those years (the year 0 too, which four digits cannot say).
    const struct {
        // These starts are set directly, since a date text with a four-digit year cannot reach
        // most of them. They include the second just before year 1 and both ends of the 64-bit
        // millisecond range, where careless date arithmetic would overflow.
        QDateTime clock;
        const char* written;
    } clocks[] = {
        {QDateTime(QDate(10035, 6, 1), QTime(12, 0), Qt::UTC), last},
        {QDateTime(QDate(-2, 6, 1), QTime(12, 0), Qt::UTC), first},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).addSecs(-1), first},
        {QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max(), Qt::UTC), last},
        {QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min(), Qt::UTC), first},
    };
    for (const auto& c : clocks) {
        HistoryEntry e;
        e.startedAt = c.clock;
        PresetStore::save(QList<HistoryEntry>{e}, PresetStore::historyFile());
        const auto read = PresetStore::load<HistoryEntry>(PresetStore::historyFile());
        ASSERT_TRUE(read) << c.written;
        // The comparison is made on text because the moment read back is the nearest end, not the
        // clock the entry was given.
        EXPECT_EQ(RecordJson::dateText(read->at(0).startedAt), QString::fromLatin1(c.written));
    }
}

TEST_F(PresetStoreTest, AcceptedSpellingsOfIdsAndDates)
{
    const auto history = [this](const char* entry) {
        writeFile(PresetStore::historyFile(), historyWith(entry));
        return PresetStore::load<HistoryEntry>(PresetStore::historyFile());
    };
    // One entry holds several things the reader lets pass: a lower-case id, an offset in place of
    // Z, an unknown member, an unknown thenAction and null for an optional member. The id is
    // written in upper case again, and null counts as absent.
    const auto lower =
        history(R"("id": "1b4e28ba-2fa1-11d2-883f-0016d3cca427", "startedAt": "2026-03-01T17:30:00+09:00",
                                  "unknown": [1, 2], )"
                R"("spec": {"kind": "custom", "lid": false, "preventDisplay": true,
                                           "thenAction": "whatever", "appName": null})");
    ASSERT_TRUE(lower);
    EXPECT_EQ(RecordJson::uuidText(lower->at(0).id), QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_EQ(lower->at(0).startedAt, QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC));
    EXPECT_EQ(lower->at(0).spec.thenAction, QStringLiteral("whatever")) << "kept as text";
    EXPECT_FALSE(lower->at(0).spec.appName);
}

TEST_F(PresetStoreTest, OneBadValueMakesTheWholeFileUnreadable)
{
    // This fragment and the date end in a comma, so a case must put another member after them;
    // otherwise it would fail as broken JSON and not for the reason it names.
    const QByteArray id = R"("id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", )";
    const QByteArray date = R"("startedAt": "2026-03-01T08:30:00Z", )";
    struct Case {
        const char* name;
        QByteArray text;
    };
    // The cases built on an entry spoil one thing each, so a failure points to one rule. An
    // unknown kind is refused although an unknown thenAction is kept, and 0 does not pass for
    // false. An empty file is unreadable too, not an empty list. The byte 0xFF cannot occur in
    // UTF-8.
    const Case cases[] = {
        {"fraction of a second", "[{" + id + R"("startedAt": "2026-03-01T08:30:00.250Z", )" + goodSpec + "}]"},
        {"date without zone", "[{" + id + R"("startedAt": "2026-03-01T08:30:00", )" + goodSpec + "}]"},
        {"no such day", "[{" + id + R"("startedAt": "2026-02-30T08:30:00Z", )" + goodSpec + "}]"},
        {"id in braces", R"([{"id": "{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}", )" + date + goodSpec + "}]"},
        {"no id", "[{" + date + goodSpec + "}]"},
        {"unknown kind",
         "[{" + id + date +
             R"("spec": {"kind": "forever", "lid": false, "preventDisplay": true, "thenAction": "none"}}])"},
        {"kind in capitals",
         "[{" + id + date +
             R"("spec": {"kind": "Infinite", "lid": false, "preventDisplay": true, "thenAction": "none"}}])"},
        {"spec without lid",
         "[{" + id + date + R"("spec": {"kind": "infinite", "preventDisplay": true, "thenAction": "none"}}])"},
        {"Boolean as number",
         "[{" + id + date +
             R"("spec": {"kind": "infinite", "lid": 0, "preventDisplay": true, "thenAction": "none"}}])"},
        {"seconds as text", "[{" + id + date + goodSpec + R"(, "guardedSeconds": "60"}])"},
        {"seconds with a fraction", "[{" + id + date + goodSpec + R"(, "guardedSeconds": 60.5}])"},
        {"bad conditions",
         "[{" + id + date +
             R"("spec": {"kind": "infinite", "lid": false, "preventDisplay": true, "thenAction": "none", "conditions": {"untilIdle": "yes"}}}])"},
        {"item not an object", "[1]"},
        {"not an array", "{}"},
        {"not JSON", "[{"},
        {"empty file", ""},
        {"not UTF-8", "[\"\xff\"]"},
    };
    for (const Case& c : cases) {
        // The log outlives a round of the loop, and each case must add exactly one line.
        TestEnv::logLines().clear();
        writeFile(PresetStore::historyFile(), c.text);
        EXPECT_FALSE(PresetStore::load<HistoryEntry>(PresetStore::historyFile())) << c.name;
        ASSERT_EQ(TestEnv::logLines().size(), 1) << c.name;
        // Only the start of the line is compared, because the reason after the colon differs from
        // case to case.
        EXPECT_TRUE(TestEnv::logLines()[0].startsWith(QStringLiteral("Tavrel: history.json を読めませんでした: ")))
            << c.name;
    }
}

TEST_F(PresetStoreTest, APresetWithoutIconSpoilsTheWholeFile)
{
    const QByteArray good = R"({"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "name": "a", "icon": "coffee", )" +
                            QByteArray(goodSpec) + "}";
    const QByteArray noIcon =
        R"({"id": "9B1DEB4D-3B7D-4BAD-9BDD-2B0D7B3DCB6D", "name": "b", )" + QByteArray(goodSpec) + "}";
    // The good preset comes first, so a reader that gave back what it had until the error would
    // return one preset here instead of no value.
    writeFile(PresetStore::presetsFile(), "[" + good + ", " + noIcon + "]");
    EXPECT_FALSE(PresetStore::load<UserPreset>(PresetStore::presetsFile()));
    EXPECT_EQ(TestEnv::logLines().size(), 1);
}

TEST_F(PresetStoreTest, AMissingFileIsNoneWithoutALogLine)
{
    EXPECT_FALSE(PresetStore::load<UserPreset>(PresetStore::presetsFile()));
    // mkpath() makes a folder of the last part too, so a folder now stands at the path of the
    // history file. It counts as a missing file, not as a damaged one, and so logs nothing.
    QDir().mkpath(PresetStore::historyFile());
    EXPECT_FALSE(PresetStore::load<HistoryEntry>(PresetStore::historyFile())) << "a folder in its place";
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(PresetStoreTest, AnUnreadableFileIsKeptBeforeTheFirstWrite)
{
    const QByteArray damaged = "[{\"id\": \"broken\"";
    writeFile(PresetStore::presetsFile(), damaged);
    EXPECT_FALSE(PresetStore::load<UserPreset>(PresetStore::presetsFile()));

    UserPreset p;
    p.icon = QStringLiteral("coffee");
    // The copy is made by this call, not by the load above, which just reports. It holds the
    // damaged bytes unchanged, and the new list then takes the file's place.
    PresetStore::save(QList<UserPreset>{p}, PresetStore::presetsFile());
    EXPECT_EQ(readFile(PresetStore::presetsFile() + QStringLiteral(".unreadable")), damaged);
    EXPECT_EQ(PresetStore::load<UserPreset>(PresetStore::presetsFile()), QList<UserPreset>{p});

    // A good file is simply replaced; the kept copy stays as it was.
    PresetStore::save(QList<UserPreset>{}, PresetStore::presetsFile());
    EXPECT_EQ(readFile(PresetStore::presetsFile() + QStringLiteral(".unreadable")), damaged);
    // An empty array reads as an empty list, which is a value; only a missing or unreadable file
    // gives none.
    EXPECT_EQ(PresetStore::load<UserPreset>(PresetStore::presetsFile()), QList<UserPreset>{});
}

// Such a history holds back the pruning of sample files until the user removes its copy; the
// line that keeps it says so. One that is whole text, with a value of the wrong kind, holds nothing back.
TEST_F(PresetStoreTest, TheLineThatKeepsADamagedHistorySaysWhatTheUserDoes)
{
    const QString note = QStringLiteral("。このファイルを削除するまで、古い記録は削除しません。");
    const QByteArray history = fixture("history.json");
    const struct {
        const char* name;
        QString path;
        QByteArray text;
        bool noted;
    } cases[] = {
        {"history cut short", PresetStore::historyFile(), history.first(history.size() / 2), true},
        {"history empty", PresetStore::historyFile(), {}, true},
        {"history of zeros", PresetStore::historyFile(), QByteArray(4096, '\0'), true},
        {"history whole, a value wrong", PresetStore::historyFile(), historyWith(R"("id": "broken")"), true},
        {"history a number", PresetStore::historyFile(), "42", true},
        {"presets cut short", PresetStore::presetsFile(), "[{\"id\": ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::logLines().clear();
        // The cases share two paths, so a copy kept by the case before must go first; each case
        // then starts with no copy in place.
        QFile::remove(c.path + QStringLiteral(".unreadable"));
        writeFile(c.path, c.text);
        // Both ways of writing must keep a damaged file, and nothing was loaded before, so keeping
        // it cannot depend on an earlier load.
        if (c.path == PresetStore::historyFile())
            PresetStore::saveHistory({}, {}, 30, c.path);
        else
            PresetStore::save(QList<UserPreset>{}, c.path);

        const QString name = QFileInfo(c.path).fileName();
        // A write over a damaged file logs that it was kept and adds no second line about the
        // failed reading.
        ASSERT_EQ(TestEnv::logLines().size(), 1);
        EXPECT_EQ(TestEnv::logLines()[0], QStringLiteral("Tavrel: 読めなかった ") + name + QStringLiteral(" を ") +
                                              name + QStringLiteral(".unreadable として残しました") +
                                              (c.noted ? note : QString()));
    }
}

TEST_F(PresetStoreTest, AHistoryFileIsNotKeptWhenItReadsAsHistory)
{
    writeFile(PresetStore::historyFile(), fixture("history.json"));
    // The type of the list tells save() how to judge the old file: this one reads as history, so
    // it is replaced by the empty list and no copy is made.
    PresetStore::save(QList<HistoryEntry>{}, PresetStore::historyFile());
    EXPECT_FALSE(QFileInfo::exists(PresetStore::historyFile() + QStringLiteral(".unreadable")));
}

TEST_F(PresetStoreTest, ASaveThatFailsIsLoggedAndLeavesWhatWasThere)
{
    // A folder in the file's place cannot be replaced, not even by root.
    writeFile(PresetStore::presetsFile() + QStringLiteral("/inside"), "kept");
    PresetStore::save(QList<UserPreset>{}, PresetStore::presetsFile());

    EXPECT_EQ(readFile(PresetStore::presetsFile() + QStringLiteral("/inside")), "kept");
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines()[0].startsWith(QStringLiteral("Tavrel: presets.json を保存できませんでした: ")));
    // This check means something only while the pattern matches the names the writer gives its
    // temporary files; change both together.
    EXPECT_TRUE(QDir(configDir()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files).isEmpty()) << "no temporary left";
}

// The history's lock is a regular file of ours, as every file we read is: anything else in its
// place (a FIFO, a folder) gives no lock, says so, and the history is written all the same.
TEST_F(PresetStoreTest, ALockThatIsNoRegularFileIsLoggedAndTheHistoryIsStillWritten)
{
    const QString lock = PresetStore::historyFile() + QStringLiteral(".lock");
    HistoryEntry e;
    e.startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        // The folder is emptied because the FIFO of the first round would make mkdir() fail in the
        // second, and because the history written before must not stand in for a new one.
        QDir(configDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(configDir()));
        // Opening a FIFO for reading alone normally waits until someone opens the other end, so a
        // lock opened without care for this would hang the test instead of failing it.
        ASSERT_EQ(fifo ? ::mkfifo(QFile::encodeName(lock).constData(), 0600)
                       : ::mkdir(QFile::encodeName(lock).constData(), 0700),
                  0);
        TestEnv::logLines().clear();

        // The result tells whether the history reached the file; a lock that could not be taken
        // does not turn it to false.
        EXPECT_TRUE(PresetStore::saveHistory({}, {e}, 10, PresetStore::historyFile()).stored);
        ASSERT_EQ(TestEnv::logLines().size(), 1);
        EXPECT_TRUE(
            TestEnv::logLines()[0].startsWith(QStringLiteral("Tavrel: history.json.lock をロックできませんでした: ")))
            << TestEnv::logLines()[0].toStdString();
    }
}

TEST_F(PresetStoreTest, ATemperatureThatIsNoNumberIsLeftOut)
{
    HistoryEntry e;
    e.closedSeconds = 60;
    // JSON has no spelling for NaN. The field is dropped on writing, so it reads back as absent
    // while the seconds beside it stay and the file remains readable.
    e.closedMaxChip = std::numeric_limits<double>::quiet_NaN();
    PresetStore::save(QList<HistoryEntry>{e}, PresetStore::historyFile());
    const auto loaded = PresetStore::load<HistoryEntry>(PresetStore::historyFile());
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->at(0).closedMaxChip);
    EXPECT_EQ(loaded->at(0).closedSeconds, 60);
}

TEST_F(PresetStoreTest, IntegersReadBackExactlyOverTheirWholeRange)
{
    // A detour through double would spoil three of these. The largest value and the one 511 below
    // it both round to 2^63, which no longer fits in a qint64, and 2^53 + 1 rounds to 2^53.
    const qint64 seconds[] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 511,
                              std::numeric_limits<qint64>::min(), 9007199254740993}; // 2^53 + 1: no double
    for (const qint64 s : seconds) {
        UserPreset p;
        p.icon = QStringLiteral("timer");
        p.spec.kind = RunSpec::Kind::custom;
        p.spec.customSeconds = s;
        p.spec.dimMinutes = std::numeric_limits<int>::max();
        p.spec.conditions = RunConditions();
        p.spec.conditions->batteryFloor = std::numeric_limits<int>::min();
        PresetStore::save(QList<UserPreset>{p}, PresetStore::presetsFile());
        EXPECT_EQ(PresetStore::load<UserPreset>(PresetStore::presetsFile()), QList<UserPreset>{p}) << s;
    }
    EXPECT_TRUE(TestEnv::logLines().isEmpty());

    // Whole numbers written with a fraction or an exponent still read; beyond 64 bits nothing does.
    const std::pair<const char*, std::optional<qint64>> texts[] = {
        {"60.0", 60},
        {"6e1", 60},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"1e19", std::nullopt},
        {"60.5", std::nullopt}};
    const QByteArray head = R"([{"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "startedAt": "2026-03-01T08:30:00Z", )";
    // 9223372036854775808 is one past the largest qint64, but with a minus sign it is exactly the
    // smallest, so only the negative one reads. A value that does not fit makes the whole file
    // unreadable; it is not clamped.
    for (const auto& [text, value] : texts) {
        writeFile(PresetStore::historyFile(), head + goodSpec + R"(, "guardedSeconds": )" + text + "}]");
        const auto loaded = PresetStore::load<HistoryEntry>(PresetStore::historyFile());
        ASSERT_EQ(loaded.has_value(), value.has_value()) << text;
        if (loaded) {
            EXPECT_EQ(loaded->at(0).guardedSeconds, value) << text;
        }
    }
}

// No range check is made on these when a file is read: any 64-bit whole number reads and is
// written back as it was, and only a spec's range check keeps it from starting.
TEST_F(PresetStoreTest, EveryStoredIntegerOfASpecHoldsSixtyFourBits)
{
    // Checked at compile time, since a narrower field would cut large stored numbers without any
    // error when the program runs.
    static_assert(std::is_same_v<decltype(Settings::historyLimit), qint64>);
    static_assert(std::is_same_v<decltype(Settings::dimMinutes), qint64>);
    static_assert(std::is_same_v<decltype(Settings::infoOpenSeconds), qint64>);
    static_assert(std::is_same_v<decltype(Settings::infoClosedSeconds), qint64>);
    // The numbers are chosen so that a cut to 32 bits would show. The hour -2^63 and the minute
    // 2^32 would both become 0, a valid midnight, and the range check below would no longer see
    // anything wrong with them.
    const QByteArray spec =
        R"("spec": {"kind": "until", "lid": false, "preventDisplay": true, "thenAction": "none", )"
        R"("untilHour": -9223372036854775808, "untilMinute": 4294967296, )"
        R"("dimMinutes": 9223372036854775807, "conditions": {"batteryFloor": 9223372036854775807}})";
    writeFile(PresetStore::presetsFile(),
              R"([{"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "name": "a", "icon": "coffee", )" + spec + "}]");
    writeFile(PresetStore::historyFile(),
              R"([{"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "startedAt": "2026-03-01T08:30:00Z", )" + spec + "}]");
    const auto presets = PresetStore::load<UserPreset>(PresetStore::presetsFile());
    const auto history = PresetStore::load<HistoryEntry>(PresetStore::historyFile());
    ASSERT_TRUE(presets);
    ASSERT_TRUE(history);
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
    for (const RunSpec& s : {presets->at(0).spec, history->at(0).spec}) {
        EXPECT_EQ(s.untilHour, std::numeric_limits<qint64>::min());
        EXPECT_EQ(s.untilMinute, qint64(1) << 32);
        EXPECT_EQ(s.dimMinutes, std::numeric_limits<qint64>::max());
        ASSERT_TRUE(s.conditions);
        EXPECT_EQ(s.conditions->batteryFloor, std::numeric_limits<qint64>::max());
        EXPECT_FALSE(s.isInRange(QDateTime::currentDateTime()));
    }
    // The presets are checked as text, to see the digits themselves; the history goes through a
    // save and a second load.
    const QByteArray written = PresetStore::encode(*presets);
    for (const char* number : {"-9223372036854775808", "4294967296", "9223372036854775807"})
        EXPECT_TRUE(written.contains(number)) << number;
    PresetStore::save(*history, PresetStore::historyFile());
    EXPECT_EQ(PresetStore::load<HistoryEntry>(PresetStore::historyFile()), history);
}

TEST_F(PresetStoreTest, AFileOfGigabytesIsUnreadableWithoutBeingReadAndIsKept)
{
    QDir().mkpath(configDir());
    QFile file(PresetStore::historyFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The 6 comes as a qint64 so that the whole product, 6442450944, is worked out in 64 bits; as
    // int it would overflow.
    ASSERT_TRUE(file.resize(qint64(6) * 1024 * 1024 * 1024)); // sparse: no disk space taken
    file.close();

    EXPECT_FALSE(PresetStore::load<HistoryEntry>(PresetStore::historyFile()));
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines()[0].startsWith(QStringLiteral("Tavrel: history.json を読めませんでした: ")));

    PresetStore::save(QList<HistoryEntry>{}, PresetStore::historyFile());
    // The kept copy has the full size, so the file was put aside whole and not cut to what a
    // reader would accept.
    EXPECT_EQ(QFileInfo(PresetStore::historyFile() + QStringLiteral(".unreadable")).size(),
              qint64(6) * 1024 * 1024 * 1024);
    EXPECT_EQ(PresetStore::load<HistoryEntry>(PresetStore::historyFile()), QList<HistoryEntry>{});
}

TEST_F(PresetStoreTest, HistoryWritesLayTheirOwnChangesOverTheFile)
{
    // The minute sets the entries apart by their start; no seconds stands for a run that has not
    // finished.
    auto entry = [](int minute, std::optional<qint64> seconds) {
        HistoryEntry e;
        e.startedAt = QDateTime(QDate(2026, 3, 1), QTime(8, minute), Qt::UTC);
        e.guardedSeconds = seconds;
        return e;
    };
    const HistoryEntry a = entry(1, 60), b = entry(2, 60), c = entry(3, std::nullopt);
    const QString path = PresetStore::historyFile();
    PresetStore::save(QList<HistoryEntry>{c, b, a}, path);

    // This instance loaded only a and b; it clears them. The other's c is not its to remove.
    EXPECT_EQ(PresetStore::saveHistory({b, a}, {}, 30, path).entries, QList<HistoryEntry>{c});
    // It ends c from an old copy of the file in which c is finished: its change wins.
    HistoryEntry done = c;
    done.guardedSeconds = 5;
    // The copy carries c's id and start, so the change replaces c in place and does not add a
    // second entry.
    EXPECT_EQ(PresetStore::saveHistory({c}, {done}, 30, path).entries, QList<HistoryEntry>{done});
    // An unchanged stale copy of an entry never overwrites the file's newer one.
    const HistoryEntry d = entry(4, std::nullopt);
    // c is the same in both lists, so it is no change and the file's finished version stays. Only
    // d is new, and it goes to the front.
    EXPECT_EQ(PresetStore::saveHistory({c}, {d, c}, 30, path).entries, (QList<HistoryEntry>{d, done}));
    // A new entry goes first whatever its clock says; the limit trims the merged list from the end.
    const HistoryEntry early = entry(0, std::nullopt);
    // The file holds d and done. early starts at 08:00, before d at 08:04, yet it goes first; the
    // limit of 2 then drops done.
    EXPECT_EQ(PresetStore::saveHistory({d, done}, {early, d, done}, 2, path).entries, (QList<HistoryEntry>{early, d}));
    EXPECT_EQ(PresetStore::load<HistoryEntry>(path), (QList<HistoryEntry>{early, d}));
}

// A write that uses the load's reading in place of decoding the file again lays its changes over
// the same list as a fresh reading would, though the reading kept only its first entries; once the
// file changed, the reading is set aside and the file is read again.
TEST_F(PresetStoreTest, AWriteOverAnEarlierReadingMergesAsOverTheFile)
{
    QList<HistoryEntry> file;
    for (int minute = 0; minute < 10; ++minute) {
        HistoryEntry e;
        e.startedAt = QDateTime(QDate(2026, 3, 1), QTime(8, minute), Qt::UTC);
        e.guardedSeconds = 60;
        file << e;
    }
    const QString path = PresetStore::historyFile();
    constexpr int limit = 2;
    HistoryEntry added;
    added.startedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    // A copy of the first entry with 600 seconds in place of 60, so that it counts as a change to
    // that entry and not as a new run.
    HistoryEntry finished = file.at(0);
    finished.guardedSeconds = 600;
    // What an instance with a limit of 2 would hold out of the ten entries in the file. It is
    // passed as the list before the change, so the other eight count as not its own.
    const QList<HistoryEntry> shown = file.first(limit);
    const struct {
        const char* name;
        QList<HistoryEntry> after;
    } cases[] = {
        {"a run added", {added, file.at(0)}},
        {"every shown entry cleared", {}},
        {"one changed", {finished, file.at(1)}},
        {"nothing changed", shown},
    };
    for (const auto& c : cases) {
        PresetStore::save(file, path);
        // Made without an earlier reading, so the file itself is decoded; this result is the
        // measure for the writes below.
        const PresetStore::SavedHistory fresh = PresetStore::saveHistory(shown, c.after, limit, path);
        // Too few entries to stand in for the file, and enough.
        for (const qsizetype keep : {qsizetype(limit), qsizetype(2 * limit)}) {
            // The write before trimmed the file to two entries, so all ten have to be put back
            // before the next reading.
            PresetStore::save(file, path);
            // Clearing both shown entries tells the two sizes apart. The file then gives its third
            // and fourth entries. A reading of four still has them, but a reading of two has
            // nothing left and would wrongly end in an empty history.
            const PresetStore::ReadHistory read = PresetStore::loadHistory(path, keep);
            ASSERT_EQ(read.entries, file.first(keep)) << c.name;
            // The total still says ten though fewer entries were kept, which is how a shortened
            // reading can be told from a complete one.
            EXPECT_EQ(read.total, file.size()) << c.name;
            const PresetStore::SavedHistory reused = PresetStore::saveHistory(shown, c.after, limit, path, &read);
            EXPECT_EQ(reused.entries, fresh.entries) << c.name << " " << keep;
            EXPECT_EQ(PresetStore::load<HistoryEntry>(path), fresh.entries) << c.name << " " << keep;
        }
    }

    // Another instance wrote meanwhile: its entries count, not the earlier reading's.
    PresetStore::save(file, path);
    const PresetStore::ReadHistory read = PresetStore::loadHistory(path, 2 * limit);
    HistoryEntry other;
    other.startedAt = QDateTime(QDate(2026, 3, 3), QTime(7, 0), Qt::UTC);
    // The new entry takes the place of the first one, so the file still holds ten entries and a
    // comparison of counts alone would not notice the change.
    PresetStore::save(QList<HistoryEntry>{other} + file.sliced(1), path);
    // Nothing changes between the two lists, so the result is simply the first two entries of the
    // file as it now is. Going by the old reading would bring back the replaced entry and lose the
    // other instance's run.
    EXPECT_EQ(PresetStore::saveHistory(shown, shown, limit, path, &read).entries,
              (QList<HistoryEntry>{other, file.at(1)}));
}
