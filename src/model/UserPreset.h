#pragma once

#include "model/RunSpec.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// A run the user saved under a name and an icon.
struct UserPreset {
    QUuid id = QUuid::createUuid();
    QString name; // may be empty
    QString icon; // a glyph of the icon font, one of icons()
    RunSpec spec;

    bool operator==(const UserPreset&) const = default;

    // The name, or the time label marked as unnamed.
    QString displayName() const;

    // The glyphs the preset editor offers, in its order.
    static const QStringList& icons();
    // The two built-in presets; made once per process with fresh ids and never stored.
    static const QList<UserPreset>& quickStarts();
    // Drops stored copies of the earlier built-in starters (same old name and the same spec as the
    // quick start in that place); everything else keeps its order.
    static QList<UserPreset> withoutOldStarters(const QList<UserPreset>& presets);
    // A later preset with the id of an earlier one (a hand-copied or merged file) gets a fresh id,
    // so that each row is a preset of its own; order and everything else stay.
    static QList<UserPreset> withUniqueIds(const QList<UserPreset>& presets);

    QJsonObject toJson() const;
    static std::optional<UserPreset> fromJson(const QJsonObject& object);
};
