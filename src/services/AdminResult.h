#pragma once

#include <QString>

// The outcome of an administrator action.
struct AdminResult {
    enum class Kind { failed, ok, cancelled };

    Kind kind = Kind::ok;
    QString text; // with failed: shown to the user as it is

    static AdminResult ok() { return {Kind::ok, {}}; }
    static AdminResult cancelled() { return {Kind::cancelled, {}}; }
    static AdminResult failed(const QString& why) { return {Kind::failed, why}; }

    bool isOk() const { return kind == Kind::ok; }
    bool operator==(const AdminResult&) const = default;
};
