#pragma once

#include "model/Settings.h"

#include <QHash>
#include <QString>

// The two settings files ("config", "app-config") and the key=value format that the lock file,
// the brightness file and the test sensors file share.
namespace ConfigStore {

using KeyValues = QHash<QString, QString>;

KeyValues parse(const QString& text);

struct Loaded {
    Settings settings;
    // A settings file was there but not read whole (a line that is not UTF-8, a file that cannot
    // be opened or is too large): some values may be defaults that the user never chose.
    bool fromUnreadable = false;
};

// Never fails: missing or unusable files and values give the defaults. A line that is not UTF-8
// costs only that line.
Loaded loadChecked();
Settings load();
// Writes both files; a failure is logged and leaves the files not yet written as they were.
void save(const Settings& settings);

// The two texts exactly as save writes them.
QString configText(const Settings& settings);
QString appConfigText(const Settings& settings);

} // namespace ConfigStore
