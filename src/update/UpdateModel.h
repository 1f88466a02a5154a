#pragma once

#include <QString>

// The update window's model. For now only the phase that the window opens in; the window and its
// model come with the update window itself.
class UpdateModel {
public:
    struct Phase {
        enum class Kind { offer, downloading, installing, failed, upToDate, checkFailed, notPublished };
        Kind kind = Kind::offer;
        double fraction = 0; // downloading
        qint64 received = 0; // downloading
        qint64 total = 0;    // downloading
        QString headline;    // failed
        QString detail;      // failed
        static Phase of(Kind kind) { return {kind, 0, 0, 0, {}, {}}; }
        bool operator==(const Phase&) const = default;
    };
};
