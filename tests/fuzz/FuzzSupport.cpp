#include "FuzzSupport.h"

#include "model/StringTable.h"
#include "model/TestHooks.h"
#include "platform/SystemLog.h"
#include "platform/SystemPrograms.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace FuzzSupport {

void prepare()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Memory-backed where there is such a folder: every write ends with an fsync.
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        static QTemporaryDir folder(base + QStringLiteral("/tavrel-fuzz-XXXXXX"));
        SystemPrograms::setSandboxForTesting(QStringLiteral("/nonexistent/tavrel-fuzz-sandbox"));
        SystemLog::setSinkForTesting([](const QString&) {});
        StringTable::setForTesting(QHash<QString, QString>{});
        TestHooks::setEnvForTesting(Environment{{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
                                                {QStringLiteral("TAVREL_TEST_CONFIG_DIR"), folder.path()}});
        QDir().mkpath(folder.path());
    });
}

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void fail(const char* what)
{
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

} // namespace FuzzSupport
