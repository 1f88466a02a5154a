#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The text lookup of the update code: the "UpdatePrompt" table of the bundle's language when that
// is not Japanese, else the application's own lookup. Read once, when made; any thread after that.
class UpdateTexts {
public:
    using Localize = std::function<QString(const QString&)>;

    // Without a lookup (or with an empty one) the key is its own text.
    UpdateTexts();
    explicit UpdateTexts(Localize localize);

    QString L(const QString& key) const;
    static QString format(const QString& format, const QStringList& args);
    // Two sentences: with a space, or none after a closing "。．！？".
    static QString join(const QString& a, const QString& b);

private:
    Localize m_localize;
    std::optional<QHash<QString, QString>> m_foreign;
};
