/*
 * Keeps tests off the user's own files, environment and system log. installGlobals makes the
 * process-wide replacements once, before the tests run. TempHomeTest then swaps HOME,
 * XDG_CONFIG_HOME and the test switches around each test and empties the shared log list, so lines
 * from one test are not read by the next. A derived fixture calls the base SetUp before its own
 * work that needs the temporary home, and the base TearDown last.
 */
#include "support/TestEnv.h"

#include "model/StringTable.h"
#include "platform/AppBundle.h"
#include "platform/SystemLog.h"
#include "platform/SystemPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace TestEnv {

QStringList& logLines()
{
    static QStringList lines;
    return lines;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void installGlobals()
{
    AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
    // Nothing a test forgets to replace may reach the machine's sleep setting, PAM or polkit.
    SystemPrograms::setSandboxForTesting(QStringLiteral("/nonexistent/tavrel-test-sandbox"));
    SystemLog::setSinkForTesting([](const QString& line) { logLines() << line; });
}

} // namespace TestEnv

void TempHomeTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home.path()));
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/.config")));
    setEnv({});
    TestEnv::logLines().clear();
}

void TempHomeTest::TearDown()
{
    TestHooks::setEnvForTesting(std::nullopt);
    StringTable::setForTesting(std::nullopt);
    qputenv("HOME", m_oldHome);
    // A null array means the variable was unset, which differs from set but empty, so it is
    // removed again.
    if (m_oldConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
}

void TempHomeTest::setEnv(const Environment& env)
{
    Environment e = env;
    e.insert(QStringLiteral("HOME"), m_home.path());
    TestHooks::setEnvForTesting(e);
}

QString TempHomeTest::configDir() const
{
    return m_home.path() + QStringLiteral("/.config/tavrel/");
}

void TempHomeTest::writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT returns from this helper only: the test is marked failed but its body runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

QByteArray TempHomeTest::readFile(const QString& path) const
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes, just as an empty file does.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
