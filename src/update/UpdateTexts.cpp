/*
 * Looks up the update code's texts and joins them into sentences. The constructor reads the
 * language table once; after that L only reads members, trying the table first, then the lookup
 * given by the application, then the key itself.
 */
#include "update/UpdateTexts.h"

#include "model/L.h"
#include "platform/AppBundle.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// The bundle's language that the user prefers most; the development language when none fits.
QString preferredLocalization()
{
    const QDir resources(AppBundle::resourcesPath());
    const QStringList folders = resources.entryList({QStringLiteral("*.lproj")}, QDir::Dirs);
    // The user's order wins over the exactness of a match: with "fr-CA" before "en", fr.lproj is
    // taken even when en.lproj exists.
    for (const QString& ui : QLocale::system().uiLanguages()) {
        for (const QString& candidate : {ui, ui.section(QLatin1Char('-'), 0, 0)}) {
            if (folders.contains(candidate + QStringLiteral(".lproj")))
                return candidate;
        }
    }
    return QStringLiteral("ja");
}

// The "UpdatePrompt" table of the preferred language; none for Japanese.
std::optional<QHash<QString, QString>> foreignTable()
{
    const QString lang = preferredLocalization();
    // By prefix, so "ja-JP" also goes without a table.
    if (lang.startsWith(QStringLiteral("ja")))
        return std::nullopt;
    QFile file(AppBundle::resourcesPath() + QLatin1Char('/') + lang + QStringLiteral(".lproj/UpdatePrompt.json"));
    // An unreadable file gives an empty table, not none; in L both lead to the fallback.
    if (!file.open(QIODevice::ReadOnly))
        return QHash<QString, QString>{};
    QHash<QString, QString> entries;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Values that are not text are left out, so their keys fall back as well.
        if (it->isString())
            entries.insert(it.key(), it->toString());
    }
    return entries;
}

} // namespace

UpdateTexts::UpdateTexts() : UpdateTexts(Localize{}) {}

// The lookup is kept and called on whichever thread calls L, so it must bear that itself.
UpdateTexts::UpdateTexts(Localize localize) : m_localize(std::move(localize)), m_foreign(foreignTable()) {}

QString UpdateTexts::L(const QString& key) const
{
    if (m_foreign) {
        const auto it = m_foreign->constFind(key);
        if (it != m_foreign->constEnd())
            return *it;
    }
    // An empty std::function would throw when called, hence the test.
    return m_localize ? m_localize(key) : key;
}

QString UpdateTexts::format(const QString& format, const QStringList& args)
{
    return fillPlaceholders(format, args);
}

QString UpdateTexts::join(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    static const QString closers = QStringLiteral("。．！？");
    // Only the last character of the first sentence counts; the empty case is handled above
    // because back() needs one.
    if (closers.contains(a.back()))
        return a + b;
    return a + QLatin1Char(' ') + b;
}
