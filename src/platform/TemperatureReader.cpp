#include "platform/TemperatureReader.h"

#include <QMutexLocker>

TemperatureReader::TemperatureReader(QString sysRoot, Clock clock)
    : m_sysRoot(std::move(sysRoot)),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
}

QList<TemperatureValue> TemperatureReader::read()
{
    const QMutexLocker lock(&m_mutex);
    if (!m_listedAt || m_clock() - *m_listedAt >= relistPeriod)
        return relist();
    QList<qsizetype> unread;
    QList<TemperatureValue> values = TemperatureSensors::read(m_files, &unread);
    if (!unread.isEmpty())
        return relist(); // a device went or a sensor stopped answering: the listing decides again
    return values;
}

QList<TemperatureValue> TemperatureReader::relist()
{
    m_files = TemperatureSensors::list(m_sysRoot);
    m_listedAt = m_clock();
    QList<qsizetype> unread;
    QList<TemperatureValue> values = TemperatureSensors::read(m_files, &unread);
    // What cannot be read now waits for the next listing, so that it is not listed again each time.
    for (auto it = unread.crbegin(); it != unread.crend(); ++it)
        m_files.removeAt(*it);
    return values;
}
