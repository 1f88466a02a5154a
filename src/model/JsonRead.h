#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Strict reading of a JSON object's fields: a value of the wrong type marks the whole read as failed,
// an absent key (or null) is simply absent. Later record types read their files the same way.
class JsonRead {
public:
    explicit JsonRead(const QJsonObject& object) : m_object(object) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }

    std::optional<bool> optionalBool(const QString& key);
    // A whole number that fits 64 bits; 2.5 or "2" fail.
    std::optional<qint64> optionalInt64(const QString& key);
    std::optional<int> optionalInt(const QString& key);
    std::optional<double> optionalDouble(const QString& key);
    std::optional<QString> optionalString(const QString& key);
    std::optional<QJsonObject> optionalObject(const QString& key);

    bool requiredBool(const QString& key);
    qint64 requiredInt64(const QString& key);
    QString requiredString(const QString& key);

private:
    std::optional<QJsonValue> present(const QString& key) const;

    QJsonObject m_object;
    bool m_ok = true;
};
