/*
 * Builds the made-up presets and past runs from fixed values through small helpers that fill one
 * struct each. Nothing is kept between calls, so each caller gets fresh lists. The history dates
 * are offsets from the time passed in.
 */
#include "snapshot/SnapshotSamples.h"

#include "model/L.h"

namespace {

RunSpec durationSpec(const char* key, bool displayOn, bool lid)
{
    RunSpec spec;
    spec.kind = RunSpec::Kind::duration;
    spec.durationKey = QString::fromLatin1(key);
    spec.preventDisplay = displayOn;
    spec.lid = lid;
    return spec;
}

UserPreset preset(const char* name, const char* icon, const RunSpec& spec)
{
    UserPreset p;
    // The names are Japanese literals, so they must be read as UTF-8; fromLatin1 is enough for the
    // ASCII icon name below.
    p.name = L(QString::fromUtf8(name));
    p.icon = QString::fromLatin1(icon);
    p.spec = spec;
    return p;
}

HistoryEntry entry(const QDateTime& startedAt, const RunSpec& spec, qint64 seconds, const char* reason)
{
    HistoryEntry e;
    e.startedAt = startedAt;
    e.spec = spec;
    e.guardedSeconds = seconds;
    e.reason = QString::fromLatin1(reason);
    return e;
}

} // namespace

RunSpec SnapshotSamples::meetingSpec()
{
    return durationSpec("3", true, false);
}

QList<UserPreset> SnapshotSamples::presets()
{
    RunSpec watch;
    watch.kind = RunSpec::Kind::watch;
    watch.appBundleID = QStringLiteral("com.apple.FinalCut");
    watch.appName = QStringLiteral("Final Cut Pro");
    watch.preventDisplay = false;
    watch.thenAction = QStringLiteral("display");
    return {preset("発表・会議", "co_present", meetingSpec()), preset("書き出し", "movie", watch),
            preset("夜間のダウンロード", "download", durationSpec("7", false, true))};
}

// Newest run first. The guarded time has to fit between start and now: 6480 s is 1 h 48 min within
// 3 hours, 28800 s is 8 h within 20.
QList<HistoryEntry> SnapshotSamples::history(const QDateTime& now)
{
    return {entry(now.addSecs(-3 * 3600), durationSpec("4", true, false), 6480, "user"),
            entry(now.addSecs(-20 * 3600), durationSpec("7", false, true), 28800, "timeup")};
}
