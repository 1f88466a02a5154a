#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

using Environment = QHash<QString, QString>;

// A copy of the process environment taken once, at first use, and kept for the life of the
// process; later changes of the environment are not seen. Tests put a copy of their own in place.
class EnvironmentCopy {
public:
    const Environment& get();
    void setForTesting(std::optional<Environment> environment);

private:
    std::once_flag m_once;
    Environment m_process;
    std::optional<Environment> m_override;
};
