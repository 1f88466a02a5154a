#pragma once

#include "model/EnvironmentCopy.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a private configuration folder in the test mode, a silenced log and
// the sandbox that keeps the machine's programs out of reach, set up once per process.
namespace FuzzSupport {

void prepare();
// A folder of this process for the targets that write files (in its temporary folder, which is
// removed at exit).
QString scratch();
bool writeFile(const QString& path, const QByteArray& data);
QByteArray bytes(const uint8_t* data, size_t size);
// An environment from "NAME=VALUE" texts separated by NUL bytes, as the kernel hands them over.
Environment environmentOf(const QByteArray& input);
// Ends the process at once: a property that must hold for every input did not.
[[noreturn]] void fail(const char* what);
inline void require(bool holds, const char* what)
{
    if (!holds)
        fail(what);
}

} // namespace FuzzSupport

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
