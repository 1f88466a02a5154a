#include "update/UpdateArchive.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

namespace {

struct Entry {
    enum class Kind { file, folder, link };
    Kind kind;
    QString name;
    int mode;
    QByteArray data = {}; // a file's bytes, a link's target
};

bool writeZip(const QString& path, const QList<Entry>& entries)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.toUtf8().constData());
        archive_entry_set_perm(entry, static_cast<mode_t>(e.mode));
        const bool file = e.kind == Entry::Kind::file;
        archive_entry_set_filetype(entry, file ? AE_IFREG : e.kind == Entry::Kind::folder ? AE_IFDIR : AE_IFLNK);
        if (file)
            archive_entry_set_size(entry, e.data.size());
        if (e.kind == Entry::Kind::link)
            archive_entry_set_symlink(entry, e.data.constData());
        ok = ok && archive_write_header(a, entry) == ARCHIVE_OK;
        if (file && !e.data.isEmpty())
            ok = ok && archive_write_data(a, e.data.constData(), static_cast<size_t>(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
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

using Kind = Entry::Kind;

struct Case {
    const char* what;
    QList<Entry> entries;
    bool unpacks;
    // What must keep its mode afterwards (relative name, mode).
    QString checked;
    int mode;
};

class UpdateArchiveTest : public TempHomeTest {
protected:
    // Unpacks a zip of the entries into a fresh folder, which it returns, expecting it to unpack or not.
    QString unpacked(const QList<Entry>& entries, bool unpacks)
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
         {{Kind::file, QStringLiteral("App/Contents/tavrel"), 0755, "x"},
          {Kind::link, QStringLiteral("App"), 07777, "Contents"}},
         false,
         QStringLiteral("App"),
         0755},
        {"a link named like a folder of its own entry",
         {{Kind::folder, QStringLiteral("App/"), 0755},
          {Kind::file, QStringLiteral("App/tavrel"), 0755, "x"},
          {Kind::link, QStringLiteral("App"), 07777, "tavrel"}},
         false,
         QStringLiteral("App"),
         0755},
        {"a link named like a file",
         {{Kind::file, QStringLiteral("App/notes"), 0644, "x"}, {Kind::link, QStringLiteral("App/notes"), 07777, "x"}},
         false,
         QStringLiteral("App/notes"),
         0644},
        {"a link named like a link",
         {{Kind::file, QStringLiteral("App/a"), 0644, "x"},
          {Kind::link, QStringLiteral("App/b"), 0777, "a"},
          {Kind::link, QStringLiteral("App/b"), 07777, "a"}},
         false,
         QStringLiteral("App/a"),
         0644},
        {"set-id, sticky and open modes, a folder after what it holds",
         {{Kind::file, QStringLiteral("App/MacOS/tavrel"), 06777, "x"},
          {Kind::file, QStringLiteral("App/sticky"), 01666, "x"},
          {Kind::folder, QStringLiteral("App/MacOS/"), 07777},
          {Kind::folder, QStringLiteral("App/Shared/"), 03777},
          {Kind::link, QStringLiteral("App/tavrel"), 07777, "MacOS/tavrel"}},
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
        QList<Entry> entries;
        bool unpacks;
    };
    const QList<LinkCase> cases{
        {"up the link's own folders and down",
         {{Kind::file, QStringLiteral("App/lib/libx.so.1"), 0644, "x"},
          {Kind::link, QStringLiteral("App/MacOS/libx.so"), 0777, "../lib/./libx.so.1"}},
         true},
        {"back through a link to the folder itself",
         {{Kind::link, QStringLiteral("b"), 0777, "."}, {Kind::link, QStringLiteral("a"), 0777, "b/.."}},
         false},
        {"the same with the climbing link first",
         {{Kind::link, QStringLiteral("a"), 0777, "b/../.."}, {Kind::link, QStringLiteral("b"), 0777, "."}},
         false},
        {"down a name and back",
         {{Kind::file, QStringLiteral("App/x"), 0644, "x"}, {Kind::link, QStringLiteral("App/y"), 0777, "lib/../x"}},
         false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = unpacked(c.entries, c.unpacks);
        EXPECT_EQ(linksOut(folder).join(QStringLiteral(", ")).toStdString(), "");
    }
}

} // namespace
