// The lock file as another instance may have left it, and the alert text of what it says.
#include "FuzzSupport.h"

#include "model/ConfigFiles.h"
#include "model/Fmt.h"
#include "model/Paths.h"
#include "services/LockFile.h"

#include <QCoreApplication>
#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const LockFile file(Paths::configDir(), static_cast<qint32>(QCoreApplication::applicationPid()));
    if (!ConfigFiles::writeAtomically(file.path(), FuzzSupport::bytes(data, size)))
        FuzzSupport::fail("the lock file can be written");
    const auto lock = file.read();
    if (!lock)
        return 0;
    FuzzSupport::require(lock->pid > 1, "a lock's owner is never init or below");
    // As the stop-the-other-instance alert words it.
    const QDateTime end = lock->endEpoch < 1 ? QDateTime() : QDateTime::fromSecsSinceEpoch(lock->endEpoch);
    if (end.isValid()) {
        (void)Fmt::clock(end);
        (void)Fmt::jp(lock->endEpoch - QDateTime::currentSecsSinceEpoch());
    }
    return 0;
}
