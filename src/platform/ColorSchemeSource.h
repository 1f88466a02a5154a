#pragma once

#include <QObject>

// Whether the desktop asks applications for a dark look. Production reads the desktop portal;
// tests give a fake.
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ColorSchemeSource() override = default;

    // False while the desktop has said nothing, prefers light or has no preference.
    virtual bool prefersDark() const = 0;

Q_SIGNALS:
    // prefersDark() has a new value.
    void changed();
};
