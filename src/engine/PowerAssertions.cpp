/*
 * Keeps the held assertions as a list of ids, which acquire fills one type at a time and release
 * empties.
 */
#include "engine/PowerAssertions.h"

#include "platform/PowerAssertionService.h"
#include "platform/SystemLog.h"

bool PowerAssertions::acquire(bool preventDisplay)
{
    // A repeated acquire starts from nothing, so the ids of an earlier set don't mix with the new
    // ones.
    release();
    QStringList types{AssertionType::preventUserIdleSystemSleep, AssertionType::preventSystemSleep};
    if (preventDisplay)
        types << AssertionType::preventUserIdleDisplaySleep;
    for (const QString& type : types) {
        const PowerAssertionService::Created created = m_service.create(type, name);
        if (!created.ok()) {
            SystemLog::write(QStringLiteral("Tavrel: ") + type + QStringLiteral(" の宣言に失敗しました（") +
                             QString::number(created.code) + QStringLiteral("）"));
            // Only successful ids were appended, so this gives back exactly those.
            release();
            return false;
        }
        m_ids << created.id;
    }
    return true;
}

void PowerAssertions::release()
{
    for (const quint32 id : std::as_const(m_ids))
        m_service.release(id);
    m_ids.clear();
}
