/*
 * Tests the sample files of the runs against a temporary home: names, permissions, JSON form,
 * loading, saving and pruning. Most tests make a round trip through save and load, or write a file
 * by hand and then load it. The captured log lines are part of the contract: load and save report
 * failure through them, not to the caller, so tests check both the result and the log. Because
 * tests may run as root, failures are made with a file or folder in the wrong place instead of
 * with permissions.
 */
#include "services/SampleStore.h"

#include "model/RecordJson.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace {

const QUuid runA = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

// Owner, group and other bits; the user bits would tell what root may do, which is everything.
QFileDevice::Permissions modeOf(const QString& path)
{
    // A file that only its owner may read and write gives 0x6000 after the mask, a folder private
    // to its owner 0x7000. Any bit for group or others would show up and fail the comparison.
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Every field is set, and the time has a quarter of a second, so a round trip that dropped a key
// or cut the time to whole seconds would show.
Sample full()
{
    return {at(1'700'000'000'250), 61.5, 40.0, 31.25, 80, 12.5, true};
}

// The opposite of full: a time and nothing else, so each optional value must come back as absent
// and not as zero.
Sample bare()
{
    Sample s;
    s.t = at(1'700'000'060'000);
    return s;
}

class SampleStoreTest : public TempHomeTest {
protected:
    QString samplesDir() const { return configDir() + QStringLiteral("samples/"); }
    // Places the fixture under the name that load looks for. The assertion leaves only this
    // helper; the caller goes on.
    void copyFixture(const char* name, const QUuid& id)
    {
        QFile fixture(QStringLiteral(TAVREL_TEST_DATA "/samples/") + QString::fromUtf8(name));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        writeFile(SampleStore::file(id), fixture.readAll());
    }
    // Sorted case-sensitively, as text to show when it differs.
    std::string remaining() const
    {
        // Folders are listed too, so an entry that prune could not remove as a file is still seen.
        QStringList names = QDir(samplesDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.sort();
        return names.join(QLatin1Char(' ')).toStdString();
    }
};

} // namespace

TEST_F(SampleStoreTest, SavesACompactPrivateFileNamedByTheRunAndLoadsItBack)
{
    const QList<Sample> samples{full(), bare()};
    SampleStore::save(samples, runA);

    const QString path = samplesDir() + QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF.json");
    EXPECT_EQ(SampleStore::file(runA), path);
    EXPECT_TRUE(SampleStore::exists(runA));
    const auto privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    EXPECT_EQ(modeOf(path), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(modeOf(samplesDir()), privateFolder);
    EXPECT_EQ(modeOf(configDir()), privateFolder);
    // Compact means one line: the array opens directly with its first object and no line break
    // follows anywhere.
    const QByteArray text = readFile(path);
    EXPECT_TRUE(text.startsWith("[{")) << text.constData();
    EXPECT_FALSE(text.contains('\n'));

    EXPECT_EQ(SampleStore::load(runA), samples);
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

// The name is kept between saves: another run, and back again, must each get their own.
TEST_F(SampleStoreTest, EachRunKeepsItsOwnFileNameWhenRunsTakeTurns)
{
    const QUuid runB = QUuid::fromString(QStringLiteral("0000ABCD-0000-0000-0000-000000000001"));
    const QString nameA = samplesDir() + QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF.json");
    const QString nameB = samplesDir() + QStringLiteral("0000ABCD-0000-0000-0000-000000000001.json");
    // The first file name is asked for again after the second, so a kept name that was not tied to
    // its run would be caught on the way there or on the way back.
    EXPECT_EQ(SampleStore::file(runA), nameA);
    EXPECT_EQ(SampleStore::file(runB), nameB);
    EXPECT_EQ(SampleStore::file(runA), nameA);
    EXPECT_EQ(SampleStore::file(QUuid()), samplesDir() + QStringLiteral("00000000-0000-0000-0000-000000000000.json"));
}

TEST_F(SampleStoreTest, AbsentValuesAreLeftOutAndTimeIsSecondsSince1970)
{
    Sample s = bare();
    s.chip = 50;
    s.cpu = 3;
    const QJsonArray array = QJsonDocument::fromJson(SampleStore::encode({s})).array();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject object = array.at(0).toObject();
    EXPECT_EQ(object.keys(), (QStringList{"chip", "closed", "cpu", "t"}));
    // The time 1'700'000'060'000 milliseconds becomes 1700000060 in the file.
    EXPECT_EQ(object.value("t").toDouble(), 1'700'000'060.0);
    // A lid that is open is written as false and not left out like an absent reading, since a
    // sample without closed cannot be loaded.
    EXPECT_EQ(object.value("closed"), QJsonValue(false));
}

TEST_F(SampleStoreTest, LoadsAFileWrittenElsewhere)
{
    copyFixture("earlier-run.json", runA);
    // Keys that are missing in the file load as absent values; the last sample has nothing but its
    // time and lid state.
    const QList<Sample> expected{
        {at(1'700'000'000'500), 52.25, 38.0, 29.5, 77, 12.5, false},
        {at(1'700'000'060'000), 61.0, std::nullopt, std::nullopt, 76, std::nullopt, true},
        {at(1'700'000'120'000), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    };
    EXPECT_EQ(SampleStore::load(runA), expected);
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

// No range check is made on a percent when a file is read: any 64-bit whole number reads, and is
// written back, as it was.
TEST_F(SampleStoreTest, APercentHoldsSixtyFourBits)
{
    // The first percent has no exact double, so it survives only if it is read and written as an
    // integer. The last is 2^32, which would turn into 0 if cut to 32 bits.
    writeFile(SampleStore::file(runA), R"([{"t":1,"closed":false,"pct":9223372036854775807},)"
                                       R"({"t":61,"closed":true,"pct":-9223372036854775808},)"
                                       R"({"t":121,"closed":false,"pct":4294967296}])");
    const QList<Sample> loaded = SampleStore::load(runA);
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[0].pct, std::numeric_limits<qint64>::max());
    EXPECT_EQ(loaded[1].pct, std::numeric_limits<qint64>::min());
    EXPECT_EQ(loaded[2].pct, qint64(1) << 32);
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
    SampleStore::save(loaded, runA);
    EXPECT_EQ(SampleStore::load(runA), loaded);
}

// Samples taken under a clock set far off still read back, those beyond what the reader takes
// for a date as the nearest end of that range.
TEST_F(SampleStoreTest, SamplesFromAClockSetFarOffReadBack)
{
    // Just inside the 64-bit range, which ends near 9.223e18 milliseconds. Times past it on either
    // side are drawn in to it: the smallest qint64 reads back as -9.2e18.
    constexpr qint64 limitMs = 9'200'000'000'000'000'000;
    const struct {
        qint64 ms;
        qint64 readMs;
    } clocks[] = {
        {QDateTime(QDate(10035, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch(),
         QDateTime(QDate(10035, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()},
        {QDateTime(QDate(-2, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch(),
         QDateTime(QDate(-2, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()},
        {limitMs, limitMs},
        {limitMs + 1000, limitMs},
        {std::numeric_limits<qint64>::max(), limitMs},
        {std::numeric_limits<qint64>::min(), -limitMs},
    };
    // An ordinary sample goes first. One sample that does not decode fails the whole file, so it
    // also shows that the odd times after it were accepted.
    QList<Sample> samples{full()};
    for (const auto& c : clocks) {
        Sample s = bare();
        s.t = at(c.ms);
        samples << s;
    }
    SampleStore::save(samples, runA);
    const QList<Sample> loaded = SampleStore::load(runA);
    ASSERT_EQ(loaded.size(), samples.size());
    EXPECT_EQ(loaded[0], full());
    // The sample of clock i is at i + 1, behind the ordinary one.
    for (std::size_t i = 0; i < std::size(clocks); ++i)
        EXPECT_EQ(loaded[qsizetype(i) + 1].t, at(clocks[i].readMs)) << i;
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(SampleStoreTest, AFileThatDoesNotDecodeLoadsEmptyAndIsLogged)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    // Each text has a single fault. Types are not converted: a quoted number is no time and 1 is
    // not true. A percent must be whole, unlike the temperatures. A time of 1e300 is refused, not
    // drawn in to the range as the far-off clocks are.
    const Case cases[] = {
        {"not JSON", "[{\"t\":1,"},
        {"not an array", "{\"t\":1,\"closed\":false}"},
        {"an element that is no object", "[{\"t\":1,\"closed\":false},3]"},
        {"t as text", "[{\"t\":\"1700000000\",\"closed\":false}]"},
        {"no t", "[{\"closed\":false}]"},
        {"closed as a number", "[{\"t\":1,\"closed\":1}]"},
        {"a fractional percent", "[{\"t\":1,\"closed\":false,\"pct\":45.5}]"},
        {"a chip as text", "[{\"t\":1,\"closed\":false,\"chip\":\"hot\"}]"},
        {"a time beyond any date", "[{\"t\":1e300,\"closed\":false}]"},
    };
    // The line begins with the id of the run, so it tells which file could not be read.
    const QString prefix = QStringLiteral("Tavrel: 記録を読めませんでした（6F9619FF-8B86-D011-B42D-00C04FC964FF）: ");
    for (const Case& c : cases) {
        // The lines add up across loads, so they are cleared each round to count just the one this
        // file causes.
        TestEnv::logLines().clear();
        writeFile(SampleStore::file(runA), c.content);
        EXPECT_TRUE(SampleStore::load(runA).isEmpty()) << c.name;
        ASSERT_EQ(TestEnv::logLines().size(), 1) << c.name;
        EXPECT_TRUE(TestEnv::logLines().first().startsWith(prefix)) << c.name;
    }

    // One bad sample fails the whole file.
    TestEnv::logLines().clear();
    copyFixture("missing-closed.json", runA);
    EXPECT_TRUE(SampleStore::load(runA).isEmpty());
    // For a bad element the line also gives its position in the array, here the second.
    EXPECT_EQ(TestEnv::logLines(), QStringList{prefix + QStringLiteral("2 番目の項目の形式が正しくありません")});
}

TEST_F(SampleStoreTest, AMissingFileLoadsEmptyWithoutALine)
{
    // A run without a file is an ordinary state, unlike a file that cannot be read, so it gives
    // the same empty list but no line.
    EXPECT_FALSE(SampleStore::exists(runA));
    EXPECT_TRUE(SampleStore::load(runA).isEmpty());
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(SampleStoreTest, FoldersRemovedBetweenSavesAreMadeAgain)
{
    SampleStore::save({full()}, runA);
    const auto privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // The first round removes the samples folder alone, the second the folder above it with
    // everything inside. The save must make what is missing each time, with the private mode
    // again, and cannot rely on having made it before.
    for (const QString& folder : {samplesDir(), configDir()}) {
        ASSERT_TRUE(QDir(folder).removeRecursively());
        SampleStore::save({full(), bare()}, runA);
        EXPECT_EQ(SampleStore::load(runA), (QList<Sample>{full(), bare()})) << folder.toStdString();
        EXPECT_EQ(modeOf(samplesDir()), privateFolder);
        EXPECT_EQ(modeOf(configDir()), privateFolder);
    }
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(SampleStoreTest, AFailedSaveIsLogged)
{
    // A file under the folder's name keeps the folder from being made, and this holds for root as
    // well.
    writeFile(configDir() + QStringLiteral("samples"), "a file where the folder belongs");
    SampleStore::save({full()}, runA);
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines().first().startsWith(QStringLiteral("Tavrel: 記録を保存できませんでした: ")));
}

TEST_F(SampleStoreTest, PruneRemovesOnlyTheFilesOfOtherRuns)
{
    const QUuid kept = QUuid::createUuid();
    const QUuid keptLower = QUuid::createUuid();
    const QString otherUpper = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString otherLower = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    SampleStore::save({full()}, kept);
    // Only a bare run id followed by .json counts as a sample file. The two such names of unknown
    // runs go, in upper and in lower case. The plain name, the other extension and the id in
    // braces stay.
    const QStringList names{
        QStringLiteral("notes.json"),
        keptLower.toString(QUuid::WithoutBraces).toLower() + QStringLiteral(".json"),
        otherUpper + QStringLiteral(".json"),
        otherLower + QStringLiteral(".json"),
        otherUpper + QStringLiteral(".txt"),
        QStringLiteral("{") + otherUpper + QStringLiteral("}.json"),
    };
    for (const QString& name : names)
        writeFile(samplesDir() + name, "[]");

    // The second kept run has its file in lower case, so the ids are compared and not the spelling
    // of the names.
    SampleStore::prune({kept, keptLower});

    QStringList expected{
        QStringLiteral("notes.json"),
        RecordJson::uuidText(kept) + QStringLiteral(".json"),
        names[1],
        names[4],
        names[5],
    };
    expected.sort();
    EXPECT_EQ(remaining(), expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(SampleStoreTest, PruneLogsAFileItCannotRemoveAndGoesOn)
{
    // A folder under a sample file's name cannot be removed as a file, even by root.
    const QString stuck = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
    // Writing a file inside it makes the folder, and having content keeps the folder from being
    // removed as an empty one.
    writeFile(samplesDir() + stuck + QStringLiteral("/inside"), "x");
    const QUuid gone = QUuid::createUuid();
    SampleStore::save({full()}, gone);

    // With no runs to keep, both entries are up for removal. Whichever comes first, the failure of
    // one must not save the other.
    SampleStore::prune({});

    EXPECT_FALSE(SampleStore::exists(gone));
    EXPECT_EQ(remaining(), stuck.toStdString());
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines().first().startsWith(QStringLiteral("Tavrel: 古い記録を削除できませんでした（") +
                                                       stuck + QStringLiteral("）: ")));
}

TEST_F(SampleStoreTest, PruneWithoutAFolderDoesNothing)
{
    SampleStore::prune({});
    // Pruning does not make the folder it looks for, and its absence is not logged as an error.
    EXPECT_FALSE(QFileInfo::exists(samplesDir()));
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}
