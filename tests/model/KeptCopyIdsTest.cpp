#include "model/KeptCopyIds.h"
#include "model/ConfigFiles.h"
#include "model/HistoryEntry.h"
#include "model/PresetStore.h"
#include "model/RecordJson.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class KeptCopyIdsTest : public TempHomeTest {
protected:
    QString history() const { return PresetStore::historyFile(); }
    QString copy(const char* suffix = "") const { return history() + QStringLiteral(".unreadable") + suffix; }
    static QByteArray idText(const QUuid& id) { return RecordJson::uuidText(id).toLatin1(); }
    static HistoryEntry entry(const QUuid& id)
    {
        HistoryEntry e;
        e.id = id;
        e.startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        return e;
    }
    // A copy that reads as a history: it names its one run.
    static QByteArray naming(const QUuid& id) { return PresetStore::encode(QList<HistoryEntry>{entry(id)}); }
    // A copy cut short after the id.
    static QByteArray cutAfter(const QUuid& id) { return "[{\"id\": \"" + idText(id) + "\", "; }
    static KeptCopyIds::Known known(const QSet<QUuid>& ids, bool complete, bool current)
    {
        return {ids, complete, current};
    }

    // Writes `data` over the file and gives it back its time of change, as if untouched.
    void rewriteKeepingTime(const QString& path, const QByteArray& data)
    {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        writeFile(path, data);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
};

} // namespace

TEST_F(KeptCopyIdsTest, KeptCopiesNameTheirRunsEvenWhenDamaged)
{
    const QUuid first = QUuid::createUuid(), second = QUuid::createUuid();
    writeFile(PresetStore::historyFile() + QStringLiteral(".unreadable"),
              "[{\"id\": \"" + RecordJson::uuidText(first).toLatin1() + "\", \xff");
    QByteArray big(3 * 1024 * 1024 - 10, ' '); // the id straddles the reading blocks
    big += RecordJson::uuidText(second).toLatin1().toLower();
    writeFile(PresetStore::historyFile() + QStringLiteral(".unreadable-2"), big);
    writeFile(PresetStore::presetsFile() + QStringLiteral(".unreadable"),
              RecordJson::uuidText(QUuid::createUuid()).toLatin1());

    EXPECT_EQ(KeptCopyIds::of(history()), (QSet<QUuid>{first, second}));
}

TEST_F(KeptCopyIdsTest, ACopyIsReadOnceAndAgainOnlyWhenItChanged)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    writeFile(copy(), naming(a));
    EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{a});

    const QString remembered = KeptCopyIds::rememberedFile(history());
    EXPECT_EQ(remembered, configDir() + QStringLiteral("history-kept-ids.json"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(remembered).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(readFile(remembered).contains(RecordJson::uuidText(a).toLatin1()));

    // Same size, same time: the remembered ids stand, the copy is not read again.
    rewriteKeepingTime(copy(), naming(b));
    EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{a});

    // A new copy is read; a changed one is read anew.
    writeFile(copy("-2"), naming(c));
    EXPECT_EQ(KeptCopyIds::of(history()), (QSet<QUuid>{a, c}));
    writeFile(copy(), naming(b) + " ");
    EXPECT_EQ(KeptCopyIds::of(history()), (QSet<QUuid>{b, c}));

    // A copy that is gone is forgotten.
    QFile::remove(copy());
    EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{c});
    EXPECT_FALSE(readFile(remembered).contains(RecordJson::uuidText(b).toLatin1()));
}

// Times of change a 64-bit count of nanoseconds does not hold still give a record that reads back.
TEST_F(KeptCopyIdsTest, ACopyChangedFarFromNowIsRememberedAsWell)
{
    const std::pair<const char*, time_t> cases[] = {
        {"2300", 10'413'792'000},
        {"1600", -11'676'096'000},
        {"the second in which the count runs out", 9'223'372'036},
    };
    for (const auto& [name, seconds] : cases) {
        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
        writeFile(copy(), naming(a));
        const timespec times[2] = {{seconds, 999'999'999}, {seconds, 999'999'999}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy()).constData(), times, 0), 0) << name;
        EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{a}) << name;
        EXPECT_TRUE(KeptCopyIds::remembered(history()).current) << name;

        rewriteKeepingTime(copy(), naming(b)); // not read again: the record matched
        EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{a}) << name;
        QFile::remove(copy());
    }
}

TEST_F(KeptCopyIdsTest, WhatIsRememberedIsKnownWithoutReadingACopy)
{
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({}, true, true)) << "no copies";
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    writeFile(copy(), naming(a));
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({}, false, false)) << "still to be read";
    KeptCopyIds::of(history());
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a}, true, true));
    writeFile(copy("-2"), naming(b));
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a}, false, false));

    const std::atomic_bool stop = true;
    KeptCopyIds::of(history(), &stop);
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a}, false, false)) << "stopped before the new copy was read";
    KeptCopyIds::of(history());
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a, b}, true, true));
}

// What a full disk, a crash or a careless edit leave: a copy that may have named any run, whether
// its text is whole JSON or not.
TEST_F(KeptCopyIdsTest, ACopyThatDoesNotReadAsAHistoryHoldsBackAndWhatItShowedOutlivesIt)
{
    const QUuid seen = QUuid::createUuid();
    const QByteArray whole = naming(seen);
    QByteArray quoted = whole.first(whole.size() / 2 + 20);
    quoted.replace("\"", "\\\"").replace("\n", "\\n");
    QByteArray brokenId = PresetStore::encode(QList<HistoryEntry>{entry(seen), entry(QUuid::createUuid())});
    const qsizetype last = brokenId.lastIndexOf("\"id\": \"") + 8;
    brokenId[last + 3] = 'g';
    QByteArray badReason = whole;
    badReason.replace("\"id\"", "\"reason\": 5, \"id\"");
    const struct {
        const char* name;
        QByteArray text;
        QSet<QUuid> shown;
    } cases[] = {
        {"empty", {}, {}},
        {"zeros", QByteArray(4096, '\0'), {}},
        {"nested too deep", QByteArray(200'000, '['), {}},
        {"cut short", cutAfter(seen), {seen}},
        {"zeros after the cut", cutAfter(seen) + QByteArray(4096, '\0'), {seen}},
        {"a byte that is no UTF-8", "[{\"id\": \"" + idText(seen) + "\", \"appName\": \"\xff\"}]", {seen}},
        {"a number", "42", {}},
        {"an object", "{\"id\":\"x\"}", {}},
        {"a list of a number", "[1]", {}},
        {"a string holding the start of a history", "\"" + quoted + "\"", {seen}},
        {"an id with a letter that is no hex digit", brokenId, {seen}},
        {"an entry that does not load", badReason, {seen}},
        {"a history inside a list", "[" + whole + "]", {seen}},
        {"an entry larger than any",
         "[{\"id\": \"" + idText(seen) + "\", \"x\": \"" + QByteArray(1024 * 1024, 'x') + "\"}]",
         {seen}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(copy(), c.text);
        EXPECT_EQ(KeptCopyIds::of(history()), c.shown);
        EXPECT_EQ(KeptCopyIds::remembered(history()), known(c.shown, false, true)) << "read once, and holds back";

        // The user removes it: pruning may go on, and the runs seen in it stay.
        QFile::remove(copy());
        EXPECT_EQ(KeptCopyIds::remembered(history()), known(c.shown, true, false));
        EXPECT_EQ(KeptCopyIds::of(history()), c.shown);
        EXPECT_EQ(KeptCopyIds::remembered(history()), known(c.shown, true, true));
        QFile::remove(KeptCopyIds::rememberedFile(history()));
    }
}

TEST_F(KeptCopyIdsTest, TheRunsADamagedCopyShowedStayWhileTheyStillMatter)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    writeFile(copy(), cutAfter(a) + cutAfter(b));
    KeptCopyIds::of(history());
    // Changed is as good as removed: what it showed before stays too.
    writeFile(copy(), naming(c));
    EXPECT_EQ(KeptCopyIds::of(history()), (QSet<QUuid>{a, b, c}));
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a, b, c}, true, true));

    QFile::remove(copy());
    const auto stillNeeded = [&] { return QSet<QUuid>{a, c}; };
    EXPECT_EQ(KeptCopyIds::of(history(), nullptr, stillNeeded), QSet<QUuid>{a}) << "the copy was whole: c goes";
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a}, true, true));
    EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{a});

    // A new damaged copy under the same name leaves them where they are.
    writeFile(copy(), {});
    EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{a});
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a}, false, true));
}

TEST_F(KeptCopyIdsTest, AHistoryIsWholeInPiecesOfAnySize)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    QByteArray text = PresetStore::encode(QList<HistoryEntry>{entry(a), entry(b)});
    // The second entry straddles two reading blocks, after white space longer than any entry.
    text.insert(text.indexOf("\n    },") + 7, QByteArray(1024 * 1024 + 100, ' '));
    writeFile(copy(), text);
    const auto scanned = KeptCopyIds::scan(copy());
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->ids, (QSet<QUuid>{a, b}));
    EXPECT_TRUE(scanned->whole);
    for (const QByteArray& empty : {QByteArray("[]"), QByteArray(" [ ]\n")}) {
        writeFile(copy(), empty);
        EXPECT_TRUE(KeptCopyIds::scan(copy())->whole) << empty.constData();
    }
}

TEST_F(KeptCopyIdsTest, ACopyLargerThanAnyFileOfOursIsNotWhole)
{
    const QUuid a = QUuid::createUuid();
    QByteArray text = naming(a);
    text.insert(1, QByteArray(ConfigFiles::recordLimit, ' '));
    writeFile(copy(), text);
    const auto scanned = KeptCopyIds::scan(copy());
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->ids, QSet<QUuid>{a});
    EXPECT_FALSE(scanned->whole);
}

// Earlier versions took an emptied history for one naming no run, and then any whole JSON text for
// a history: what they remembered of a copy as harmless is read anew.
TEST_F(KeptCopyIdsTest, WhatAnEarlierVersionRememberedOfACopyIsReadAnew)
{
    writeFile(copy(), "[1]");
    KeptCopyIds::of(history());
    const QByteArray record = readFile(KeptCopyIds::rememberedFile(history()));
    const QByteArray written = "\"history\": false,\n        ";
    ASSERT_TRUE(record.contains(written));
    const struct {
        const char* name;
        QByteArray written;
        bool current;
    } cases[] = {
        {"no word of it", "", false},
        {"whole", "\"whole\": true,\n        ", false},
        {"not whole", "\"whole\": false,\n        ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(KeptCopyIds::rememberedFile(history()), QByteArray(record).replace(written, c.written));
        EXPECT_EQ(KeptCopyIds::remembered(history()), known({}, false, c.current));
        KeptCopyIds::of(history());
        EXPECT_EQ(KeptCopyIds::remembered(history()), known({}, false, true));
    }
}

// A gone list that took many damaged copies: it is checked against one reading of the samples
// folder, trimmed to what still has samples, and a stop ends the work without writing.
TEST_F(KeptCopyIdsTest, AHugeListOfRunsOfGoneCopiesIsCheckedOnceAndTrimmed)
{
    constexpr int count = 300'000;
    QJsonArray gone;
    QSet<QUuid> present;
    for (int i = 0; i < count; ++i) {
        const QUuid id = QUuid::createUuid();
        gone.append(RecordJson::uuidText(id));
        if (i % 100'000 == 0)
            present.insert(id);
    }
    const QByteArray record = QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("gone"), gone}}}).toJson();
    const QUuid named = QUuid::createUuid();
    writeFile(copy(), naming(named));

    writeFile(KeptCopyIds::rememberedFile(history()), record);
    std::atomic_bool stop = false;
    const auto stopping = [&] {
        stop = true; // as the application ends meanwhile
        return present;
    };
    KeptCopyIds::of(history(), &stop, stopping);
    EXPECT_EQ(readFile(KeptCopyIds::rememberedFile(history())), record) << "stopped: nothing written";

    stop = false;
    int asked = 0;
    const auto folder = [&] {
        ++asked;
        return present;
    };
    EXPECT_EQ(KeptCopyIds::of(history(), &stop, folder), present | QSet<QUuid>{named});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(KeptCopyIds::remembered(history()), known(present | QSet<QUuid>{named}, true, true));
    EXPECT_LT(readFile(KeptCopyIds::rememberedFile(history())).size(), 1000);
}

TEST_F(KeptCopyIdsTest, ADamagedRememberedFileOnlyCostsAnotherReading)
{
    const QUuid a = QUuid::createUuid();
    writeFile(copy(), naming(a));
    for (const QByteArray& damage : {QByteArray("not json"), QByteArray("[{\"name\": 5}]"),
                                     QByteArray("[{\"name\": \"history.json.unreadable\", \"size\": 45, "
                                                "\"modified\": \"x\", \"ids\": [], \"whole\": true}]")}) {
        writeFile(KeptCopyIds::rememberedFile(history()), damage);
        EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{a}) << damage.constData();
    }
    EXPECT_TRUE(KeptCopyIds::of(PresetStore::presetsFile()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(KeptCopyIds::rememberedFile(PresetStore::presetsFile()))) << "no copies, no file";
}
