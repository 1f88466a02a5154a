#pragma once

#include <QDBusUnixFileDescriptor>
#include <QString>

#include <memory>

class QDBusConnection;
class OrgFreedesktopLogin1ManagerInterface;

// logind's inhibitor locks on the system bus, in block mode. A lock lasts while its descriptor is
// open: dropping the last copy of the returned descriptor ends it.
class LogindInhibitor {
public:
    struct Lock {
        QDBusUnixFileDescriptor fd;
        int code = 0; // 0 when held; otherwise the negated QDBusError type of the refusal

        bool ok() const { return code == 0 && fd.isValid(); }
    };

    explicit LogindInhibitor(const QDBusConnection& systemBus);
    ~LogindInhibitor();

    // what is "idle", "sleep", …; who names the program, why the reason. Blocks for the answer.
    Lock inhibit(const QString& what, const QString& who, const QString& why);

private:
    std::unique_ptr<OrgFreedesktopLogin1ManagerInterface> m_manager;
};
