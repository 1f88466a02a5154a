#pragma once

#include "support/AppProgram.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// The real program launched twice with the same home and configuration, as a user opens the
// launcher again: the first closed to the menu bar (or not) before the second comes.
class SecondLaunch {
public:
    explicit SecondLaunch(const QProcessEnvironment& desktop)
    {
        QDir().mkpath(m_work.filePath(QStringLiteral("config")));
        write(QStringLiteral("config/config"), "CLOSE_ACTION=menubar\n");
        write(QStringLiteral("sensors"), "POWER=ac\nBATTERY=80\nEXTERNAL=0\nLID=open\n");
        m_env = AppProgram::environment(m_work.filePath(QStringLiteral("home")));
        for (const QString& key : desktop.keys())
            m_env.insert(key, desktop.value(key));
        m_env.insert(QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1"));
        m_env.insert(QStringLiteral("TAVREL_TEST_CONFIG_DIR"), m_work.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("TAVREL_TEST_SENSORS"), m_work.filePath(QStringLiteral("sensors")));
        m_env.insert(QStringLiteral("TAVREL_TEST_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/version.json"));
    }
    ~SecondLaunch()
    {
        AppProgram::stop(m_second);
        AppProgram::stop(m_first);
    }
    SecondLaunch(const SecondLaunch&) = delete;
    SecondLaunch& operator=(const SecondLaunch&) = delete;

    // The first instance, which performs `menu` (the test menu's steps) and has printed the last.
    bool startFirst(const QString& menu, const QString& lastStep)
    {
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("TAVREL_TEST_MENU"), menu);
        start(m_first, env);
        return TestEnv::waitUntil(
                   [&] {
                       m_firstOut += m_first.readAllStandardOutput();
                       m_firstErr += m_first.readAllStandardError();
                       return m_firstOut.contains("test menu: " + lastStep.toUtf8()) ||
                              m_first.state() == QProcess::NotRunning;
                   },
                   60000) &&
               m_first.state() == QProcess::Running;
    }

    // The second launch, which ends within `limitMs` or not.
    bool secondEnds(int limitMs)
    {
        start(m_second, m_env);
        return m_second.waitForFinished(limitMs);
    }

    QProcess& first() { return m_first; }
    QProcess& second() { return m_second; }
    // What the first instance wrote to standard error so far.
    QByteArray firstErr()
    {
        m_firstErr += m_first.readAllStandardError();
        return m_firstErr;
    }
    QString log() { return QString::fromUtf8(firstErr().right(3000) + "\n--\n" + m_second.readAllStandardError()); }

private:
    void write(const QString& name, const QByteArray& text)
    {
        QFile file(m_work.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    static void start(QProcess& process, const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(AppProgram::path(), {});
        process.waitForStarted();
    }

    QTemporaryDir m_work;
    QProcessEnvironment m_env;
    QProcess m_first;
    QProcess m_second;
    QByteArray m_firstOut;
    QByteArray m_firstErr;
};
