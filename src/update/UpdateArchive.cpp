#include "update/UpdateArchive.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <sys/stat.h>

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

QString quoted(const QString& name)
{
    return QStringLiteral("「") + name + QStringLiteral("」");
}

// A relative name without empty, "." or ".." parts (a trailing "/" of a folder aside).
bool plainRelative(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    QString trimmed = name;
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    for (const QString& part : trimmed.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral(".."))
            return false;
    }
    return !trimmed.isEmpty();
}

// A link's target, taken from the link's own folder, stays inside the unpacked folder. Its ".." parts
// come first: they climb the link's own folders, which are real ones (nothing is made under a link),
// while a ".." after a name would climb out of whatever that name is, and another link ("b" -> ".")
// would take it out of the folder.
bool linkStaysInside(const QString& name, const QString& target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeLast();
    bool named = false;
    for (const QString& part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral("."))
            continue;
        if (part != QStringLiteral("..")) {
            named = true;
            continue;
        }
        if (named || parts.isEmpty())
            return false;
        parts.removeLast();
    }
    return true;
}

QString entryName(archive_entry* entry)
{
    const char* utf8 = archive_entry_pathname_utf8(entry);
    return utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
}

std::optional<QString> refusal(archive_entry* entry, const QString& name)
{
    if (!plainRelative(name))
        return quoted(name) + QStringLiteral(" は展開先の外を指す名前です");
    if (archive_entry_hardlink(entry))
        return quoted(name) + QStringLiteral(" はハードリンクです");
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFLNK) {
        const char* target = archive_entry_symlink(entry);
        if (!target || !linkStaysInside(name, QString::fromUtf8(target)))
            return quoted(name) + QStringLiteral(" は展開先の外へのリンクです");
        return std::nullopt;
    }
    if (type != AE_IFREG && type != AE_IFDIR)
        return quoted(name) + QStringLiteral(" は普通のファイルでもフォルダでもありません");
    return std::nullopt;
}

// With ARCHIVE_EXTRACT_NO_OVERWRITE libarchive keeps what is already at a name, but still sets the
// mode of a link entry on it (lchmod reaches a folder or a file): a link may only make a new name.
std::optional<QString> linkOverPresent(archive_entry* entry, const QString& path, const QString& name)
{
    struct stat st {};
    if (archive_entry_filetype(entry) != AE_IFLNK || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return quoted(name) + QStringLiteral(" は展開済みのものと同じ名前のリンクです");
}

QString readerError(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("展開できませんでした");
}

// Copies the entry's data; false (with `error` set) on a failure or when the total passes the cap.
bool copyData(archive* in, archive* out, qint64& total, QString& error)
{
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(in, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return true;
        if (status != ARCHIVE_OK) {
            error = readerError(in);
            return false;
        }
        total += static_cast<qint64>(size);
        if (total > UpdateArchive::sizeCap) {
            error = QStringLiteral("展開すると大きすぎます");
            return false;
        }
        if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) {
            error = readerError(out);
            return false;
        }
    }
}

} // namespace

namespace UpdateArchive {

std::optional<QString> unpack(const QString& zipFile, const QString& folder)
{
    Reader in(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(in.get());
    if (archive_read_open_filename(in.get(), QFile::encodeName(zipFile).constData(), 1 << 16) != ARCHIVE_OK)
        return readerError(in.get());
    Writer out(archive_write_disk_new(), archive_write_free);
    // Never through a link: the names are checked above, libarchive checks the folders on the way.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
    const QString canonical = QDir(folder).canonicalPath();
    if (canonical.isEmpty())
        return QStringLiteral("展開先のフォルダがありません");
    const QString base = canonical + QLatin1Char('/');
    qint64 total = 0;
    int entries = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(in.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return readerError(in.get());
        if (++entries > entryCap)
            return QStringLiteral("ファイルの数が多すぎます");
        const QString name = entryName(entry);
        if (const std::optional<QString> why = refusal(entry, name))
            return why;
        if (const std::optional<QString> why = linkOverPresent(entry, base + name, name))
            return why;
        const mode_t type = archive_entry_filetype(entry);
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        if (type == AE_IFDIR)
            archive_entry_set_perm(entry, archive_entry_perm(entry) | 0700);
        if (type == AE_IFREG)
            archive_entry_set_perm(entry, archive_entry_perm(entry) | 0600);
        archive_entry_set_pathname(entry, QFile::encodeName(base + name).constData());
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
            return quoted(name) + QStringLiteral(": ") + readerError(out.get());
        QString error;
        if (type == AE_IFREG && !copyData(in.get(), out.get(), total, error))
            return quoted(name) + QStringLiteral(": ") + error;
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK)
            return quoted(name) + QStringLiteral(": ") + readerError(out.get());
    }
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        return readerError(out.get());
    return std::nullopt;
}

} // namespace UpdateArchive
