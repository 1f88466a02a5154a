#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// One version's section of a release-notes text.
struct UpdateReleaseNote {
    QUuid id;          // fresh for every parsed section
    QString version;   // of the "## " heading
    QString date;      // inside the heading's first brackets; empty without
    QStringList items; // the changes, Markdown marks removed
};

// The release-notes text: "## 1.22（2025年3月）" headings, each followed by its "- " changes.
namespace UpdateReleaseNotes {

// The sections whose version is newer than `after` and not newer than `upTo`, newest first
// (equal versions keep their order in the text). Pure; any thread.
QList<UpdateReleaseNote> parse(const QString& text, const QString& after, const QString& upTo);

} // namespace UpdateReleaseNotes
