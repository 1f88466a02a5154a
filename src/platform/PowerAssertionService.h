#pragma once

#include <QString>

// The three kinds of power assertion a run takes, by the names the system's list shows.
namespace AssertionType {
inline const QString preventUserIdleSystemSleep = QStringLiteral("PreventUserIdleSystemSleep");
inline const QString preventSystemSleep = QStringLiteral("PreventSystemSleep");
inline const QString preventUserIdleDisplaySleep = QStringLiteral("PreventUserIdleDisplaySleep");
} // namespace AssertionType

// Named power assertions of the system: each keeps the machine (or its display) awake until it
// is released. Production wires the logind implementation once; tests give a fake.
class PowerAssertionService {
public:
    struct Created {
        int code = 0;   // 0 when the assertion is held; otherwise why not, as a negative number
        quint32 id = 0; // names the held assertion for release

        bool ok() const { return code == 0; }
    };

    virtual ~PowerAssertionService() = default;

    virtual Created create(const QString& type, const QString& name) = 0;
    // Gives the assertion back; an unknown id is ignored.
    virtual void release(quint32 id) = 0;

    static PowerAssertionService& shared();                // main thread
    static void setShared(PowerAssertionService* service); // not owned; nullptr goes back to the default
};
