#pragma once

// Whether a fingerprint could confirm the user right now. Production wires the fprintd client
// once; tests give a fake.
class FingerprintSensor {
public:
    enum class State {
        ready,     // a reader is there and the user has enrolled fingers
        noReader,  // no fingerprint service or no reader
        noFingers, // a reader, but no enrolled finger for this user
        failed,    // the service answered with another error
    };

    virtual ~FingerprintSensor() = default;
    virtual State state() = 0;

    static FingerprintSensor& shared();
    static void setShared(FingerprintSensor* sensor); // not owned; nullptr goes back to the default
};
