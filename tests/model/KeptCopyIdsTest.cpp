#include "model/KeptCopyIds.h"
#include "model/ConfigFiles.h"
#include "model/PresetStore.h"
#include "model/RecordJson.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class KeptCopyIdsTest : public TempHomeTest {
protected:
    QString history() const { return PresetStore::historyFile(); }
    QString copy(const char* suffix = "") const { return history() + QStringLiteral(".unreadable") + suffix; }
    static QByteArray idText(const QUuid& id) { return RecordJson::uuidText(id).toLatin1(); }
    // A copy whose text is whole, though it may not read as a history.
    static QByteArray naming(const QUuid& id) { return "[{\"id\": \"" + idText(id) + "\"}]"; }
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
    EXPECT_EQ(KeptCopyIds::of(history(), &stop), QSet<QUuid>{a}) << "stopped before the new copy was read";
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a}, false, false));
    KeptCopyIds::of(history());
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a, b}, true, true));
}

// What a full disk, a crash or a careless edit leave: a copy that may have named any run.
TEST_F(KeptCopyIdsTest, ACopyWhoseTextIsNotWholeHoldsBackAndWhatItShowedOutlivesIt)
{
    const QUuid seen = QUuid::createUuid();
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
    const auto stillNeeded = [&](const QUuid& id) { return id != b; };
    EXPECT_EQ(KeptCopyIds::of(history(), nullptr, stillNeeded), QSet<QUuid>{a}) << "the copy was whole: c goes";
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a}, true, true));
    EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{a});

    // A new damaged copy under the same name leaves them where they are.
    writeFile(copy(), {});
    EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{a});
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({a}, false, true));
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

TEST_F(KeptCopyIdsTest, WhatAnEarlierVersionRememberedOfACopyIsReadAnew)
{
    writeFile(copy(), {}); // an emptied history, which that version took as naming no run
    KeptCopyIds::of(history());
    QByteArray record = readFile(KeptCopyIds::rememberedFile(history()));
    ASSERT_TRUE(record.contains("\"whole\": false"));
    record.replace(",\n        \"whole\": false", "");
    ASSERT_FALSE(record.contains("whole"));
    writeFile(KeptCopyIds::rememberedFile(history()), record);

    EXPECT_EQ(KeptCopyIds::remembered(history()), known({}, false, false));
    KeptCopyIds::of(history());
    EXPECT_EQ(KeptCopyIds::remembered(history()), known({}, false, true));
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
