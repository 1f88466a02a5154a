#include "UpdateInstallSupport.h"

#include "support/TestEnv.h"
#include "update/UpdateArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

ZipEntry fileEntry(const char* name, int mode)
{
    return {QString::fromLatin1(name), "x", mode, ZipEntry::Type::file};
}

ZipEntry folderEntry(const char* name, int mode)
{
    return {QString::fromLatin1(name), {}, mode, ZipEntry::Type::folder};
}

ZipEntry linkEntry(const char* name, int mode, const char* target)
{
    return {QString::fromLatin1(name), target, mode, ZipEntry::Type::link};
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Every entry under the folder that is not a link and carries a set-id, sticky or others-write bit.
QStringList unsafeEntries(const QString& folder)
{
    QStringList found;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const mode_t mode = modeOf(path);
        if (!S_ISLNK(mode) && (mode & (S_ISUID | S_ISGID | S_ISVTX | S_IWOTH)) != 0)
            found << path + QStringLiteral(" ") + QString::number(mode & 07777, 8);
    }
    return found;
}

// Every link under the folder that resolves to something outside it.
QStringList linksOut(const QString& folder)
{
    const QString root = QDir(folder).canonicalPath();
    QStringList found;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const QString target = QFileInfo(path).canonicalFilePath();
        if (S_ISLNK(modeOf(path)) && !target.isEmpty() && target != root && !target.startsWith(root + QLatin1Char('/')))
            found << path + QStringLiteral(" -> ") + target;
    }
    return found;
}

struct Case {
    const char* what;
    QList<ZipEntry> entries;
    bool unpacks;
    // What must keep its mode afterwards (relative name, mode).
    QString checked;
    int mode;
};

class UpdateArchiveTest : public TempHomeTest {
protected:
    // Unpacks a zip of the entries into a fresh folder, which it returns, expecting it to unpack or not.
    QString unpacked(const QList<ZipEntry>& entries, bool unpacks)
    {
        const QString zip = home() + QStringLiteral("/update.zip");
        const QString folder = home() + QStringLiteral("/x");
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(writeZip(zip, entries));
        const std::optional<QString> failure = UpdateArchive::unpack(zip, folder);
        EXPECT_EQ(!failure, unpacks) << failure.value_or(QString()).toStdString();
        return folder;
    }
};

// libarchive keeps what is already at a name but sets a link entry's mode on it; the unpacked
// entries never end up set-id, sticky or writable by others, and a link never changes what it names.
TEST_F(UpdateArchiveTest, NoEntryEndsUpSetIdOrWritableByOthers)
{
    const QList<Case> cases{
        {"a link named like a folder made for the file inside it",
         {fileEntry("App/Contents/tavrel", 0755), linkEntry("App", 07777, "Contents")},
         false,
         QStringLiteral("App"),
         0755},
        {"a link named like a folder of its own entry",
         {folderEntry("App/", 0755), fileEntry("App/tavrel", 0755), linkEntry("App", 07777, "tavrel")},
         false,
         QStringLiteral("App"),
         0755},
        {"a link named like a file",
         {fileEntry("App/notes", 0644), linkEntry("App/notes", 07777, "x")},
         false,
         QStringLiteral("App/notes"),
         0644},
        {"a link named like a link",
         {fileEntry("App/a", 0644), linkEntry("App/b", 0777, "a"), linkEntry("App/b", 07777, "a")},
         false,
         QStringLiteral("App/a"),
         0644},
        {"set-id, sticky and open modes, a folder after what it holds",
         {fileEntry("App/MacOS/tavrel", 06777), fileEntry("App/sticky", 01666), folderEntry("App/MacOS/", 07777),
          folderEntry("App/Shared/", 03777), linkEntry("App/tavrel", 07777, "MacOS/tavrel")},
         true,
         QStringLiteral("App/MacOS"),
         0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = unpacked(c.entries, c.unpacks);
        EXPECT_EQ(unsafeEntries(folder).join(QStringLiteral(", ")).toStdString(), "");
        EXPECT_EQ(modeOf(folder + QLatin1Char('/') + c.checked) & 07777, static_cast<mode_t>(c.mode));
    }
}

// A link's ".." climbs the link's own folders only: after a name it would climb out of whatever the
// name is, and through another link out of the folder.
TEST_F(UpdateArchiveTest, ALinkClimbsOnlyItsOwnFolders)
{
    struct LinkCase {
        const char* what;
        QList<ZipEntry> entries;
        bool unpacks;
    };
    const QList<LinkCase> cases{
        {"up the link's own folders and down",
         {fileEntry("App/lib/libx.so.1", 0644), linkEntry("App/MacOS/libx.so", 0777, "../lib/./libx.so.1")},
         true},
        {"back through a link to the folder itself", {linkEntry("b", 0777, "."), linkEntry("a", 0777, "b/..")}, false},
        {"the same with the climbing link first", {linkEntry("a", 0777, "b/../.."), linkEntry("b", 0777, ".")}, false},
        {"down a name and back", {fileEntry("App/x", 0644), linkEntry("App/y", 0777, "lib/../x")}, false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = unpacked(c.entries, c.unpacks);
        EXPECT_EQ(linksOut(folder).join(QStringLiteral(", ")).toStdString(), "");
    }
}

} // namespace
