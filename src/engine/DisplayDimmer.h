#pragma once

// The idle dimming of one run controller; the system's implementation is an IdleDimmer.
class DisplayDimmer {
public:
    virtual ~DisplayDimmer() = default;

    // Dims once the user has been idle for at least threshold seconds. False when the idle time
    // cannot be read on this desktop, so that it never dims.
    virtual bool update(double threshold) = 0;
    // Undoes the dimming; harmless when not dimmed.
    virtual void restore() = 0;
};
