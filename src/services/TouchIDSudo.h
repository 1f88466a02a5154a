#pragma once

#include "services/AdminResult.h"

#include <QString>

#include <optional>

// Fingerprint confirmation for sudo: the module line in the PAM file that sudo reads, whether a
// fingerprint can be used now, and the lid. Stateless: the file is the truth and is read on every call.
namespace TouchIDSudo {

inline constexpr const char* line = "auth       sufficient     pam_fprintd.so";
inline constexpr const char* module = "pam_fprintd.so";
QString marker(); // the comment written above `line`

struct Availability {
    enum class Kind { unavailable, available, lidClosed };

    Kind kind = Kind::unavailable;
    QString reason; // with unavailable: ready to show

    static Availability unavailable(const QString& why) { return {Kind::unavailable, why}; }
    static Availability available() { return {Kind::available, {}}; }
    static Availability lidClosed() { return {Kind::lidClosed, {}}; }
    bool operator==(const Availability&) const = default;
};

// Where `apply` works: the PAM file and the sudo program. Production uses the system's; tests give
// a file and a sudo of their own so that nothing reaches /etc/pam.d.
struct Target {
    QString file;
    QString sudo;

    static Target system();
};
Target target();
void setTargetForTesting(std::optional<Target> replacement);

// Whether a module line that is not a comment names the module. Any thread.
bool isEnabled();
// Main thread.
Availability availability();
// Adds or removes the module line as root through sudo with the user's password; blocks until
// sudo has ended. The password goes only to sudo's standard input.
AdminResult apply(bool enable, const QString& password);
// Any thread; false when nothing can tell.
bool lidClosed();
// The text shown for an error code of the fingerprint check.
QString reason(qint64 code);

} // namespace TouchIDSudo
