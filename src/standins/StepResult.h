#pragma once

#include <QString>

// The outcome of one step of a stand-in program: done, or failed with a text for standard error.
struct StepResult {
    QString error;

    bool ok() const { return error.isEmpty(); }
    static StepResult done() { return {}; }
    static StepResult failed(const QString& why) { return {why.isEmpty() ? QStringLiteral("?") : why}; }
};
