#pragma once

#include <QString>

#include <optional>

// The check that stands for the system's assessment of a downloaded application folder: its
// program is a regular executable ELF file for this machine, and no entry is set-id or writable
// by others.
namespace UpdateBundleCheck {

// None when the folder is sound, else what is wrong (for the log).
std::optional<QString> problem(const QString& bundlePath);

} // namespace UpdateBundleCheck
