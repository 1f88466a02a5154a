/*
 * Passes the screen events of the running QGuiApplication on as one changed signal and lists the
 * names of its screens. The constructor watches the screens already there and those added later;
 * without an application it connects nothing.
 */
#include "platform/QtScreenSource.h"

#include <QGuiApplication>
#include <QScreen>

QtScreenSource::QtScreenSource(QObject* parent) : ScreenSource(parent)
{
    if (!qGuiApp)
        return;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        Q_EMIT changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        // Listeners read the names once, now: the screen that goes is never among them.
        m_leaving = screen;
        // Only slots that run within this emit get the shortened list; m_leaving is cleared right
        // after it.
        Q_EMIT changed();
        m_leaving = nullptr;
    });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenSource::changed);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

QStringList QtScreenSource::connectorNames()
{
    QStringList names;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != m_leaving)
            names << screen->name();
    }
    return names;
}

void QtScreenSource::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenSource::changed);
}
