// The unpacker of a downloaded update. An input that begins with "PK" is the zip file itself; any
// other is a list of entries, one a line, that this target writes into a zip first:
//   f MODE NAME DATA   a file     d MODE NAME   a folder     l MODE NAME TARGET   a link
// (MODE in octal). Whatever the archive holds, nothing lands outside the folder it is unpacked into,
// and what lands there is a plain file, folder or link, set-id, sticky or writable by others never,
// and no link leads out of the folder. One folder serves every input and is emptied after each.
#include "FuzzSupport.h"

#include "update/UpdateArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Entry {
    char kind = 0;
    mode_t mode = 0;
    QByteArray name;
    QByteArray data;
};

std::optional<Entry> entryOf(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 3 || fields[0].size() != 1 || !QByteArray("fdl").contains(fields[0][0]))
        return std::nullopt;
    bool ok = false;
    const uint mode = fields[1].toUInt(&ok, 8);
    if (!ok)
        return std::nullopt;
    Entry entry{fields[0][0], static_cast<mode_t>(mode & 07777), fields[2], {}};
    entry.data = line.mid(fields[0].size() + fields[1].size() + fields[2].size() + 3);
    return entry;
}

void writeEntry(archive* a, const Entry& e)
{
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.constData());
    archive_entry_set_filetype(entry, e.kind == 'f' ? AE_IFREG : e.kind == 'd' ? AE_IFDIR : AE_IFLNK);
    archive_entry_set_perm(entry, e.mode);
    if (e.kind == 'f')
        archive_entry_set_size(entry, e.data.size());
    if (e.kind == 'l')
        archive_entry_set_symlink(entry, e.data.constData());
    if (archive_write_header(a, entry) == ARCHIVE_OK && e.kind == 'f' && !e.data.isEmpty())
        archive_write_data(a, e.data.constData(), static_cast<size_t>(e.data.size()));
    archive_entry_free(entry);
}

bool writeZip(const QString& path, const QByteArray& script)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    for (const QByteArray& line : script.split('\n')) {
        if (const std::optional<Entry> entry = entryOf(line))
            writeEntry(a, *entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return true;
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

bool inside(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

void checkUnpacked(const QString& folder)
{
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const struct stat st = statOf(path);
        FuzzSupport::require(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode),
                             "only files, folders and links are unpacked");
        if (S_ISLNK(st.st_mode)) {
            // A link that resolves at all resolves inside the folder.
            const QString target = QFileInfo(path).canonicalFilePath();
            FuzzSupport::require(target.isEmpty() || inside(target, folder), "no link leads out of the folder");
            continue;
        }
        FuzzSupport::require((st.st_mode & (S_ISUID | S_ISGID | S_ISVTX | S_IWOTH)) == 0,
                             "no entry is set-id, sticky or writable by others");
        FuzzSupport::require(S_ISDIR(st.st_mode) || st.st_nlink == 1, "no file is a hard link");
    }
}

// Empties the folder whatever modes its entries have; links are removed, never followed.
void empty(const QString& folder)
{
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = QFile::encodeName(info.filePath());
        if (info.isDir() && !info.isSymLink()) {
            ::chmod(path.constData(), 0700);
            empty(info.filePath());
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const QString scratch = QDir(FuzzSupport::scratch()).canonicalPath();
    const QString zip = scratch + QStringLiteral("/update.zip");
    const QString folder = scratch + QStringLiteral("/x");
    QDir().mkpath(folder);
    const QByteArray input = FuzzSupport::bytes(data, size);
    const bool written = input.startsWith("PK") ? FuzzSupport::writeFile(zip, input) : writeZip(zip, input);
    FuzzSupport::require(written, "the archive can be written");

    (void)UpdateArchive::unpack(zip, folder);
    checkUnpacked(folder);
    const QStringList beside =
        QDir(scratch).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    FuzzSupport::require(beside == QStringList({QStringLiteral("update.zip"), QStringLiteral("x")}),
                         "nothing lands beside the folder");
    empty(folder);
    return 0;
}
