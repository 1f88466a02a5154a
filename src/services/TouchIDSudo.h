#pragma once

#include "services/AdminResult.h"

#include <QString>

class FingerprintSensor;
class LidSensor;

// Fingerprint confirmation for sudo: the module line in the PAM file that sudo reads, whether a
// fingerprint can be used now, and the lid. Keeps no state of its own: the file is the truth and is
// read on every call.
class TouchIDSudo {
public:
    static constexpr const char* line = "auth       sufficient     pam_fprintd.so";
    static constexpr const char* module = "pam_fprintd.so";
    static QString marker(); // the comment written above `line`

    struct Availability {
        enum class Kind { unavailable, available, lidClosed };

        Kind kind = Kind::unavailable;
        QString reason; // with unavailable: ready to show

        static Availability unavailable(const QString& why) { return {Kind::unavailable, why}; }
        static Availability available() { return {Kind::available, {}}; }
        static Availability lidClosed() { return {Kind::lidClosed, {}}; }
        bool operator==(const Availability&) const = default;
    };

    // Where `apply` works: the PAM file and the sudo program. The shell gives the system's; tests
    // give a file and a sudo of their own so that nothing reaches /etc/pam.d.
    struct Target {
        QString file;
        QString sudo;

        static Target system();
    };

    // Not owned; the sensors outlive it.
    TouchIDSudo(Target target, FingerprintSensor& fingerprint, LidSensor& lid);

    const Target& target() const { return m_target; }

    // Whether a module line that is not a comment names the module. Any thread.
    bool isEnabled() const;
    // Main thread.
    Availability availability() const;
    // Adds or removes the module line as root through sudo with the user's password; blocks until
    // sudo has ended. The password goes only to sudo's standard input.
    AdminResult apply(bool enable, const QString& password) const;
    // Any thread; false when nothing can tell.
    bool lidClosed() const;
    // The text shown for an error code of the fingerprint check.
    static QString reason(qint64 code);

private:
    Target m_target;
    FingerprintSensor& m_fingerprint;
    LidSensor& m_lid;
};
