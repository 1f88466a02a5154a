/*
 * Answers string lookups from a JSON table picked by the system's interface languages. An override
 * set by a test is asked first and, while present, is the sole source: a key it lacks is not
 * sought in the file. One mutex covers both the override and the lookup.
 */
#include "model/StringTable.h"

#include "platform/AppBundle.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <mutex>

namespace {

QHash<QString, QString> readTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    QHash<QString, QString> table;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

QHash<QString, QString> loadCurrentTable()
{
    const QString resources = AppBundle::resourcesPath();
    QStringList languages;
    // Only the part before the first hyphen counts, so "pt-BR" looks in pt.lproj.
    for (const QString& ui : QLocale::system().uiLanguages())
        languages << ui.section(QLatin1Char('-'), 0, 0).toLower();
    languages << QStringLiteral("ja");
    for (const QString& lang : languages) {
        const QString path = resources + QStringLiteral("/") + lang + QStringLiteral(".lproj/Localizable.json");
        // The first language with a file wins, even when that file cannot be opened or parsed; the
        // table is then empty and no further language is tried.
        if (QFile::exists(path))
            return readTable(path);
    }
    return {};
}

std::mutex& tableMutex()
{
    static std::mutex m;
    return m;
}

std::optional<QHash<QString, QString>>& overrideTable()
{
    static std::optional<QHash<QString, QString>> t;
    return t;
}

} // namespace

namespace StringTable {

std::optional<QString> lookup(const QString& key)
{
    std::lock_guard lock(tableMutex());
    if (overrideTable()) {
        const auto it = overrideTable()->constFind(key);
        return it == overrideTable()->constEnd() ? std::nullopt : std::optional(*it);
    }
    // Loaded at the first lookup without an override, so a bundle path set after that has no
    // effect on it.
    static const QHash<QString, QString> table = loadCurrentTable();
    const auto it = table.constFind(key);
    return it == table.constEnd() ? std::nullopt : std::optional(*it);
}

void setForTesting(std::optional<QHash<QString, QString>> table)
{
    std::lock_guard lock(tableMutex());
    overrideTable() = std::move(table);
}

} // namespace StringTable
