#pragma once

#include "platform/ScreenSource.h"

// Screens the test connects and disconnects by connector name.
class FakeScreenSource : public ScreenSource {
    Q_OBJECT
public:
    using ScreenSource::ScreenSource;

    QStringList connectorNames() override { return m_names; }

    void setNames(const QStringList& names)
    {
        m_names = names;
        Q_EMIT changed();
    }

private:
    QStringList m_names;
};
