#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small reads of the kernel's virtual files (/proc, /sys). They report a size of 0 and may fail on
// read (a sleeping sensor answers EIO), so they are read in one go with plain system calls.
namespace SysfsFile {

// The machine's own trees; readers take the root as a parameter so that tests give fixtures.
inline constexpr const char* sysRoot = "/sys";
inline constexpr const char* procRoot = "/proc";

struct Content {
    QByteArray data;
    int error = 0; // errno of the failed open or read; 0 when the data is there

    bool ok() const { return error == 0; }
};

// At most maxBytes of the file.
Content read(const QString& path, qsizetype maxBytes = 4096);
// The same with a path already in the file system's encoding, for files read over and over.
Content readNative(const QByteArray& nativePath, qsizetype maxBytes = 4096);
// The file's text with white space trimmed; nullopt when it cannot be read.
std::optional<QByteArray> text(const QString& path);
// The file holds one decimal integer (white space around it allowed).
std::optional<qint64> integer(const QString& path);
std::optional<qint64> nativeInteger(const QByteArray& nativePath);

} // namespace SysfsFile
