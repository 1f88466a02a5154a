/*
 * Returns the override while one is set, before reaching the once_flag, so the process environment
 * is copied only by the first get() without an override.
 */
#include "model/EnvironmentCopy.h"

#include <QProcessEnvironment>

const Environment& EnvironmentCopy::get()
{
    if (m_override)
        return *m_override;
    std::call_once(m_once, [this] {
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& key : system.keys())
            m_process.insert(key, system.value(key));
    });
    return m_process;
}

void EnvironmentCopy::setForTesting(std::optional<Environment> environment)
{
    m_override = std::move(environment);
}
