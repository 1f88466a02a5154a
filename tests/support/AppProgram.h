#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The real program of the build's application folder, started as a process with a home of its own.
namespace AppProgram {

inline QString path()
{
    return QStringLiteral(TAVREL_TEST_BUNDLE "/Contents/MacOS/tavrel");
}

// Makes the home's XDG folders and gives this process's environment pointed at them, offscreen.
inline QProcessEnvironment environment(const QString& home)
{
    for (const char* folder : {"/.config", "/.local/share", "/.cache", "/run"})
        QDir().mkpath(home + QLatin1String(folder));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Starts the program in the test mode on the fake desktop's Wayland, with the client's requests on
// stderr (they tell what the program asked of the compositor): its configuration and sensors in
// `work`, and an update feed that nothing answers.
inline bool startOnWaylandWithRequests(QProcess& app, const QString& work)
{
    if (!QDir().mkpath(work + QStringLiteral("/config")))
        return false;
    QFile sensors(work + QStringLiteral("/sensors"));
    if (!sensors.open(QIODevice::WriteOnly) || sensors.write("POWER=ac\nBATTERY=80\nEXTERNAL=0\nLID=open\n") < 0)
        return false;
    sensors.close();
    QProcessEnvironment env = environment(work + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    env.insert(QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAVREL_TEST_CONFIG_DIR"), work + QStringLiteral("/config"));
    env.insert(QStringLiteral("TAVREL_TEST_SENSORS"), sensors.fileName());
    env.insert(QStringLiteral("TAVREL_TEST_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/version.json"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.start(path(), {});
    return app.waitForStarted();
}

// Ends a process that a failed test left running.
inline void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished();
}

} // namespace AppProgram
