#pragma once

#include <optional>

// Seconds since the user's last input of any kind. Production chooses the source once (the X
// server's screen saver extension in an X session, else a GNOME session's idle monitor, else the
// session's screen saver service); tests give a fake.
class IdleSource {
public:
    virtual ~IdleSource() = default;

    // Absent when the source cannot tell.
    virtual std::optional<double> seconds() = 0;

    static IdleSource& shared();               // main thread
    static void setShared(IdleSource* source); // not owned; nullptr goes back to the default
};
