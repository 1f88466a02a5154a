/*
 * Puts symbolic links where the program's own files and folders go, runs the real writers and
 * looks at what happened on both sides of the link. A table pairs each path with the call that
 * writes it, and one test takes each pair through a dangling link and a link to something that
 * exists. The other tests cover pruning behind a linked samples folder, and a linked configuration
 * folder, which is the one link that has to stay. The temporary home and the collected log lines
 * are shared state, so the table test resets them before each write.
 */
#include "model/HistoryEntry.h"
#include "model/Paths.h"
#include "model/PresetStore.h"
#include "model/Snapshot.h"
#include "model/UserPreset.h"
#include "platform/Autostart.h"
#include "platform/UserDefaults.h"
#include "services/LockFile.h"
#include "services/SampleStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads well as any of our files, so that the link itself, not damage, is what the write meets.
const QByteArray outside = "[]\n";

// Fixed, so that the sample file's path is known before anything is saved.
const QUuid run = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

// One of our files, what writes it, and whether a folder of ours goes there.
struct OwnFile {
    // The path is a function, so it is worked out when the test asks for it, within the temporary
    // home.
    const char* name;
    std::function<QString()> path;
    std::function<void()> write;
    bool folder = false;
};

QList<HistoryEntry> oneEntry()
{
    HistoryEntry e;
    e.id = run;
    e.startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    return {e};
}

QList<OwnFile> ownFiles()
{
    const auto history = [] { PresetStore::saveHistory({}, oneEntry(), 10, PresetStore::historyFile()); };
    const auto sample = [] {
        Sample s;
        s.t = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        SampleStore::save({s}, run);
    };
    // Some writers serve two rows, because one save touches both places: saving the history also
    // takes its lock file, and saving samples needs the folder as well as the file.
    return {
        {"history lock", [] { return PresetStore::historyFile() + QStringLiteral(".lock"); }, history},
        {"history", [] { return PresetStore::historyFile(); }, history},
        {"presets", [] { return PresetStore::presetsFile(); },
         [] { PresetStore::save(QList<UserPreset>{UserPreset{}}, PresetStore::presetsFile()); }},
        {"run lock", [] { return Paths::lockFile(); },
         [] { LockFile(Paths::configDir(), 4242).write(0, QStringLiteral("run")); }},
        {"sample file", [] { return SampleStore::file(run); }, sample},
        {"samples folder", [] { return QDir::cleanPath(SampleStore::dir()); }, sample, true},
        {"autostart entry", [] { return Autostart::entryPath(); },
         [] {
             // ASSERT_EQ leaves only this lambda when it fails; the checks after the write still
             // run.
             ASSERT_EQ(Autostart::install(QStringLiteral("Tavrel"), {QStringLiteral("/opt/tavrel")}), std::nullopt);
         }},
        {"user defaults", [] { return UserDefaults::filePath(); },
         [] { UserDefaults::setFrame(QStringLiteral("main"), QRect(1, 2, 300, 400)); }},
    };
}

// lstat looks at the link itself, where QFileInfo::exists would follow it. A trailing slash would
// make lstat follow it too, so folder paths go through cleanPath first. A missing path gives
// false.
bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

class LinkInPlaceTest : public TempHomeTest {
protected:
    QString elsewhere() const { return home() + QStringLiteral("/elsewhere/"); }

    // The target need not exist. The place of the link must be free, since symlink() does not
    // replace anything, but missing parent folders are made.
    void plantLink(const QString& at, const QString& to)
    {
        QDir().mkpath(QFileInfo(at).absolutePath());
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()), 0)
            << at.toStdString();
    }
};

} // namespace

// A link that stands where a file or folder of ours goes, put there by someone else, never makes
// anything appear or change where it leads: the link gives way and our own write still lands.
TEST_F(LinkInPlaceTest, NothingIsMadeOrChangedWhereALinkInPlaceOfOurFileLeads)
{
    for (const OwnFile& own : ownFiles()) {
        for (const bool targetExists : {false, true}) {
            SCOPED_TRACE(std::string(own.name) + (targetExists ? ", link to an existing file" : ", dangling link"));
            // Each round starts from nothing. Files left by the previous writer could stand where
            // the next link goes and make symlink() fail.
            QDir(configDir()).removeRecursively();
            QDir(home() + QStringLiteral("/.config")).removeRecursively();
            QDir(elsewhere()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(elsewhere()));
            QDir().mkpath(configDir() + QStringLiteral("samples"));
            const QString target = elsewhere() + QLatin1String(own.folder ? "folder" : "file");
            if (targetExists && own.folder)
                ASSERT_TRUE(QDir().mkpath(target));
            else if (targetExists)
                writeFile(target, outside);
            const QString path = own.path();
            // The samples folder made above has to go again to leave room for the link.
            if (own.folder)
                QDir(path).removeRecursively();
            plantLink(path, target);
            // Cleared last, so that a line found below comes from the write and not from the
            // setup.
            TestEnv::logLines().clear();

            own.write();

            // Needed beside the checks below: isFile() and isDir() follow links, so a link to an
            // existing target would pass them.
            EXPECT_FALSE(isLink(path));
            if (own.folder) {
                EXPECT_TRUE(QFileInfo(path).isDir());
                EXPECT_TRUE(QFileInfo::exists(SampleStore::file(run)));
            } else {
                EXPECT_TRUE(QFileInfo(path).isFile());
            }
            // With a dangling link nothing may appear in the other folder; otherwise just the
            // target may be there. Hidden entries are listed too, so a leftover dot file would be
            // noticed.
            const QStringList left = targetExists ? QStringList{QFileInfo(target).fileName()} : QStringList{};
            EXPECT_EQ(QDir(elsewhere()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), left);
            if (targetExists && own.folder) {
                // The sample must have landed in a new folder of our own, not in the one the link
                // led to.
                EXPECT_TRUE(QDir(target).isEmpty());
            } else if (targetExists) {
                EXPECT_EQ(readFile(target), outside);
            }
            // A dangling link reads as a damaged file, which is kept aside with its own line.
            const QString name = QFileInfo(path).fileName();
            const QStringList& log = TestEnv::logLines();
            // One line must have the program's prefix and the file's name. The word for a link is
            // asked for only when the target exists, as a dangling link may be reported as damage.
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& line) {
                return line.startsWith(QStringLiteral("Tavrel: ")) && line.contains(name) &&
                       (!targetExists || line.contains(QStringLiteral("リンク")));
            })) << log.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// Pruning old sample files never deletes through a link in the samples folder's place.
TEST_F(LinkInPlaceTest, PruningNeverDeletesInTheFolderALinkLeadsTo)
{
    const QString target = elsewhere() + QStringLiteral("folder");
    // Named as an id with .json, so that its name alone does not mark it as foreign to a pruning
    // pass.
    const QString stranger = target + QStringLiteral("/00000000-0000-0000-0000-000000000001.json");
    writeFile(stranger, "[]");
    plantLink(QDir::cleanPath(SampleStore::dir()), target);

    // A snapshot leaves the user's folder as it is, the link too.
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT"), home() + QStringLiteral("/s.png")}});
    SampleStore::prune({});
    // Without this the second prune would still count as a snapshot and leave the link in place.
    Snapshot::setEnvForTesting(std::nullopt);
    EXPECT_TRUE(isLink(QDir::cleanPath(SampleStore::dir())));

    SampleStore::prune({});

    // The link is gone, but what it led to is untouched: removing it must not empty the folder
    // behind it.
    EXPECT_EQ(readFile(stranger), "[]");
    EXPECT_FALSE(isLink(QDir::cleanPath(SampleStore::dir())));
    EXPECT_FALSE(TestEnv::logLines().isEmpty());
}

// The configuration folder itself may be a link: the user put it elsewhere, and it keeps working.
TEST_F(LinkInPlaceTest, AConfigurationFolderThatIsALinkKeepsWorking)
{
    const QString real = elsewhere() + QStringLiteral("tavrel");
    ASSERT_TRUE(QDir().mkpath(real));
    QDir().mkpath(home() + QStringLiteral("/.config"));
    // cleanPath drops a trailing slash, so the link gets the folder's own name.
    plantLink(QDir::cleanPath(configDir()), real);

    PresetStore::saveHistory({}, oneEntry(), 10, PresetStore::historyFile());
    Sample s;
    s.t = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    SampleStore::save({s}, run);
    LockFile(Paths::configDir(), 4242).write(0, QStringLiteral("run"));

    // Unlike a link in place of a single file, this one must survive all three writes.
    EXPECT_TRUE(isLink(QDir::cleanPath(configDir())));
    // Looked up under the real folder, which shows that the writes went through the link instead
    // of into a new folder in its place.
    for (const char* name : {"history.json", "history.json.lock", "current", "samples"})
        EXPECT_TRUE(QFileInfo::exists(real + QLatin1Char('/') + QLatin1String(name))) << name;
    // A linked configuration folder is a normal setup, so nothing at all may be logged.
    EXPECT_TRUE(TestEnv::logLines().isEmpty()) << TestEnv::logLines().join(QLatin1Char('\n')).toStdString();
}
