#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// One Boolean property of one D-Bus object, followed through its PropertiesChanged signal: it is
// read over the bus only the first time and again after the service changed hands, so asking
// is cheap. value() may be called from any thread; changed() comes on the main thread.
class BusFlag : public QObject {
    Q_OBJECT

public:
    struct Address {
        QString service;
        QString path;
        QString interface;
        QString property;
    };

    BusFlag(QDBusConnection bus, Address address);

    // Absent while the service is away or does not have the property.
    std::optional<bool> value();

Q_SIGNALS:
    // The value may have changed.
    void changed();

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& values, const QStringList& invalidated);

private:
    std::optional<bool> read() const;
    void forget();

    QDBusConnection m_bus;
    Address m_address;
    QMutex m_mutex;
    bool m_known = false;
    std::optional<bool> m_value;
};
