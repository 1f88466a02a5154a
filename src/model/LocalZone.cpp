/*
 * Keeps the local time zone in one cache shared by all threads under a mutex. For a second after a
 * check, current() returns the kept zone; after that it compares TZ and the state of
 * /etc/localtime with what it saw last, and asks Qt again only if they differ.
 */
#include "model/LocalZone.h"

#include <QElapsedTimer>
#include <QMutex>

#include <sys/stat.h>

namespace {

constexpr qint64 checkEveryMs = 1000;

// What tells that the zone may have changed: cheap to look at, unlike the zone itself.
struct ZoneMark {
    QByteArray tz;
    dev_t dev = 0;
    ino_t ino = 0;
    qint64 mtimeNs = 0;
    dev_t targetDev = 0;
    ino_t targetIno = 0;
    qint64 targetMtimeNs = 0;

    bool operator==(const ZoneMark&) const = default;
};

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

ZoneMark markNow()
{
    ZoneMark mark;
    mark.tz = qgetenv("TZ");
    // lstat sees the link itself and stat the file it leads to, so both a redirected link and a
    // rewritten file show. A failed call leaves zeros, which compare like any other state.
    struct stat link {};
    if (::lstat("/etc/localtime", &link) == 0) {
        mark.dev = link.st_dev;
        mark.ino = link.st_ino;
        mark.mtimeNs = nanoseconds(link.st_mtim);
    }
    struct stat target {};
    if (::stat("/etc/localtime", &target) == 0) {
        mark.targetDev = target.st_dev;
        mark.targetIno = target.st_ino;
        mark.targetMtimeNs = nanoseconds(target.st_mtim);
    }
    return mark;
}

struct Cache {
    QMutex mutex;
    QElapsedTimer checked;
    ZoneMark mark;
    QTimeZone zone;
};

Cache& cache()
{
    static Cache c;
    return c;
}

} // namespace

namespace LocalZone {

QTimeZone current()
{
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    if (c.checked.isValid() && c.checked.elapsed() < checkEveryMs)
        return c.zone;
    c.checked.start();
    ZoneMark mark = markNow();
    if (c.zone.isValid() && mark == c.mark)
        return c.zone;
    // The mark was taken before the zone is read, so a change in between differs at the next
    // check.
    c.mark = std::move(mark);
    c.zone = QTimeZone::systemTimeZone();
    return c.zone;
}

QDateTime toLocal(const QDateTime& date)
{
    const QTimeZone zone = current();
    return zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
}

} // namespace LocalZone
