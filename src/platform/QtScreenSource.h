#pragma once

#include "platform/ScreenSource.h"

class QScreen;

// The screens of the running QGuiApplication.
class QtScreenSource : public ScreenSource {
    Q_OBJECT
public:
    explicit QtScreenSource(QObject* parent = nullptr);

    QStringList connectorNames() override;

private:
    void watch(QScreen* screen);

    const QScreen* m_leaving = nullptr; // while its removal is told
};
