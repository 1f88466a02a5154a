#pragma once

#include <QObject>
#include <QStringList>

// The connected screens, by their connector names ("eDP-1", "HDMI-1"), with a signal whenever
// screens come, go or change. Production wires the Qt implementation once; tests give a fake.
class ScreenSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScreenSource() override = default;

    // A name is empty when the windowing system does not tell it.
    virtual QStringList connectorNames() = 0;

    // The panel of a portable machine sits on an embedded connector.
    static bool isBuiltIn(const QString& connector);

    static ScreenSource& shared();               // main thread
    static void setShared(ScreenSource* source); // not owned; nullptr goes back to the default

Q_SIGNALS:
    void changed();
};
