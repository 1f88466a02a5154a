#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Reading and writing the files of the configuration folder. The folder is private (0700) and its
// files too (0600): the push topic in the settings is a secret. Writes are whole and atomic.
namespace ConfigFiles {

// Sizes that no real file of ours reaches: anything larger is damage, and is never read whole.
inline constexpr qint64 recordLimit = 64 * 1024 * 1024; // presets, history, samples
inline constexpr qint64 smallLimit = 1024 * 1024;       // settings, lock, brightness

enum class ReadState { absent, ok, unreadable };

struct ReadResult {
    ReadState state = ReadState::absent;
    QByteArray data;
    QString why; // when unreadable
};

// A regular file's bytes, opened without blocking. Missing (or a folder in its place) is absent;
// a file that cannot be opened or read, is larger than `limit` or is no regular file (a FIFO, a
// device, a link that leads nowhere) is unreadable.
ReadResult readFile(const QString& path, qint64 limit);
// The bytes of a regular file; nullopt when it is absent or unreadable.
std::optional<QByteArray> read(const QString& path, qint64 limit = recordLimit);
// The text of a file that is valid UTF-8; anything else reads as absent.
std::optional<QString> readUtf8(const QString& path, qint64 limit = smallLimit);
// Whether the bytes are valid UTF-8.
bool isUtf8(const QByteArray& data);
// A file of the small limit's kind; one that is unreadable is logged, and one above that limit is
// also kept aside (see keepAside).
ReadResult readSmall(const QString& path);
// As readUtf8, but a file above the small limit is first kept aside (see keepAside).
std::optional<QString> readSmallUtf8(const QString& path);

// Renames a damaged file to "<name>.unreadable" (or "<name>.unreadable-2" and on, never replacing
// an earlier copy) and logs one line, with `note` as a sentence of its own after it when one is
// given. False, logged, when it could not be moved.
bool keepAside(const QString& path, const QString& note = {});
// Before a write replaces it: a regular file that cannot be read, is too large or fails `readsWell`
// is kept aside. False when it had to be kept and could not be.
bool keepAsideUnless(const QString& path, qint64 limit, const std::function<bool(const QByteArray&)>& readsWell);

struct WriteResult {
    bool ok = true;
    QString error; // the reason, when not ok

    explicit operator bool() const { return ok; }
    static WriteResult failure(const QString& why) { return {false, why}; }
};

// Creates the configuration folder (0700) with every missing folder above it.
WriteResult ensureConfigDir();
// Creates any folder (0700) with every missing folder above it.
WriteResult ensureFolder(const QString& dir);
// Writes into a temporary file beside the target and renames it over the old one,
// so a reader sees the old or the new file whole. The file's folder must exist.
WriteResult writeAtomically(const QString& path, const QByteArray& data);
// Removes a symbolic link that stands where a file or folder of ours goes (see WholeFile); false
// when one is there and could not be removed, or a snapshot leaves it alone.
bool removeLinkInPlace(const QString& path);
// Removes the temporary files that writes cut short by a kill left in `dir`: our own name pattern,
// owned by this user, and older than any write in progress can be.
void removeStaleTemporaries(const QString& dir);

// Called between the temporary file's sync and the rename; returning false ends the write there,
// as a kill would, leaving the temporary file behind.
void setBeforeRenameForTesting(std::function<bool()> hook);

} // namespace ConfigFiles
