#include "model/KeptCopyIds.h"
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
    static QByteArray naming(const QUuid& id) { return "[{\"id\": \"" + RecordJson::uuidText(id).toLatin1() + "\", "; }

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
    EXPECT_EQ(KeptCopyIds::remembered(history()), QSet<QUuid>{}) << "no copies";
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    writeFile(copy(), naming(a));
    EXPECT_EQ(KeptCopyIds::remembered(history()), std::nullopt) << "still to be read";
    KeptCopyIds::of(history());
    EXPECT_EQ(KeptCopyIds::remembered(history()), QSet<QUuid>{a});
    writeFile(copy("-2"), naming(b));
    EXPECT_EQ(KeptCopyIds::remembered(history()), std::nullopt);

    const std::atomic_bool stop = true;
    EXPECT_EQ(KeptCopyIds::of(history(), &stop), QSet<QUuid>{a}) << "stopped before the new copy was read";
    EXPECT_EQ(KeptCopyIds::remembered(history()), std::nullopt);
    KeptCopyIds::of(history());
    EXPECT_EQ(KeptCopyIds::remembered(history()), (QSet<QUuid>{a, b}));
}

TEST_F(KeptCopyIdsTest, ADamagedRememberedFileOnlyCostsAnotherReading)
{
    const QUuid a = QUuid::createUuid();
    writeFile(copy(), naming(a));
    for (const QByteArray& damage : {QByteArray("not json"), QByteArray("[{\"name\": 5}]"),
                                     QByteArray("[{\"name\": \"history.json.unreadable\", \"size\": 45, "
                                                "\"modified\": \"x\", \"ids\": []}]")}) {
        writeFile(KeptCopyIds::rememberedFile(history()), damage);
        EXPECT_EQ(KeptCopyIds::of(history()), QSet<QUuid>{a}) << damage.constData();
    }
    EXPECT_TRUE(KeptCopyIds::of(PresetStore::presetsFile()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(KeptCopyIds::rememberedFile(PresetStore::presetsFile()))) << "no copies, no file";
}
