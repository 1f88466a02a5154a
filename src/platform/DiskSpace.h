#pragma once

#include <QString>

#include <optional>

// Free space of a file system as an ordinary user may fill it (root's reserve left out).
namespace DiskSpace {

struct Reading {
    std::optional<qint64> bytes;
    QString error; // the system's description when the query failed
};

Reading available(const QString& path);

} // namespace DiskSpace
