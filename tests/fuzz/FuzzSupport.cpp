/*
 * Sets up the process once for fuzzing, turns raw input into Qt values and ends the process when a
 * property breaks. The temporary folder is created on first use and shared: prepare() makes it the
 * test configuration folder, and scratch() adds a subfolder for targets that write files. Targets
 * call prepare() for every input, before the code they test, and later calls change nothing.
 */
#include "FuzzSupport.h"

#include "model/StringTable.h"
#include "model/TestHooks.h"
#include "platform/SystemLog.h"
#include "platform/SystemPrograms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace FuzzSupport {

namespace {

// TMPDIR when it is set (scripts/fuzz.sh sets one that it removes); else memory-backed where there
// is such a folder, since every write ends with an fsync. Removed at exit.
const QTemporaryDir& processFolder()
{
    static const QString base = qEnvironmentVariableIsSet("TMPDIR") || !QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QDir::tempPath()
                                    : QStringLiteral("/dev/shm");
    static QTemporaryDir folder(base + QStringLiteral("/tavrel-fuzz-XXXXXX"));
    return folder;
}

} // namespace

void prepare()
{
    static std::once_flag once;
    // Files and hooks that one input leaves behind are still there for the next: a target that
    // replaces the environment must do so for each input.
    std::call_once(once, [] {
        const QTemporaryDir& folder = processFolder();
        SystemPrograms::setSandboxForTesting(QStringLiteral("/nonexistent/tavrel-fuzz-sandbox"));
        SystemLog::setSinkForTesting([](const QString&) {});
        StringTable::setForTesting(QHash<QString, QString>{});
        TestHooks::setEnvForTesting(Environment{{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
                                                {QStringLiteral("TAVREL_TEST_CONFIG_DIR"), folder.path()}});
        QDir().mkpath(folder.path());
    });
}

QString scratch()
{
    static const QString path = [] {
        const QString made = processFolder().path() + QStringLiteral("/scratch");
        QDir().mkpath(made);
        return made;
    }();
    return path;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A short write counts as failure, as does a file that cannot be opened.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QByteArray bytes(const uint8_t* data, size_t size)
{
    // Copies the bytes, NULs included, so the result does not depend on the fuzzer's buffer.
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

Environment environmentOf(const QByteArray& input)
{
    Environment env;
    for (const QByteArray& item : input.split('\0')) {
        const qsizetype equals = item.indexOf('=');
        // Skips texts without "=" (-1) and with an empty name (0). Only the first "=" separates:
        // "A=B=C" gives A the value "B=C".
        if (equals > 0)
            env.insert(QString::fromUtf8(item.left(equals)), QString::fromUtf8(item.mid(equals + 1)));
    }
    return env;
}

// The abort signal is what makes libFuzzer report a crash and keep the input.
void fail(const char* what)
{
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

} // namespace FuzzSupport
