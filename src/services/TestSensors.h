#pragma once

#include "model/ConfigStore.h"

#include <QString>

#include <optional>

// The test sensors file: in the self-test and the test mode without administrator rights its
// key=value lines stand in for power, battery, displays, lid, CPU, network, memory, disk and
// temperatures. The file is read afresh on every use; any thread.
namespace TestSensors {

std::optional<QString> file();
// Absent without a file or when it cannot be read as UTF-8 text.
std::optional<ConfigStore::KeyValues> values();

// A decimal integer with an optional sign; absent when the key is missing or the value is not one.
std::optional<qint64> integer(const ConfigStore::KeyValues& values, const QString& key);
// A decimal floating-point number; absent when the key is missing or the value is not one.
std::optional<double> number(const ConfigStore::KeyValues& values, const QString& key);

} // namespace TestSensors
