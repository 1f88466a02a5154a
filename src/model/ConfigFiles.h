#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading and writing the files of the configuration folder. The folder is private (0700) and its
// files too (0600): the push topic in the settings is a secret. Writes are whole and atomic.
namespace ConfigFiles {

// The bytes of a regular file; nullopt when it is missing, a folder or unreadable.
std::optional<QByteArray> read(const QString& path);
// The text of a file that is valid UTF-8; anything else reads as absent.
std::optional<QString> readUtf8(const QString& path);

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

} // namespace ConfigFiles
