#pragma once

#include "model/RunSpec.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One run of the history: what ran, when, and how it ended.
struct HistoryEntry {
    QUuid id = QUuid::createUuid(); // also names the run's sample file
    QDateTime startedAt = QDateTime::currentDateTimeUtc();
    RunSpec spec;
    std::optional<qint64> guardedSeconds; // none while the run is active
    std::optional<QString> reason;        // a FinishReason word; none while active
    std::optional<qint64> closedSeconds;  // time spent with the lid closed
    std::optional<double> closedMaxChip;  // highest chip temperature (°C) while closed

    bool operator==(const HistoryEntry&) const = default;

    QString resultText() const;
    // None unless the lid was closed for at least a second.
    std::optional<QString> closedText() const;

    QJsonObject toJson() const;
    static std::optional<HistoryEntry> fromJson(const QJsonObject& object);
};
