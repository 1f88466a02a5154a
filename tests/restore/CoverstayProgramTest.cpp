// The program itself, in its test-only build whose fixed paths lie in the build tree.
#include "coverstay_paths.h"
#include "platform/SystemPrograms.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The folder is emptied again and again by the tests, so nothing else may live in it.
const QString root = QStringLiteral(COVERSTAY_TEST_ROOT);

QString at(const char* relative)
{
    return root + QLatin1Char('/') + QLatin1String(relative);
}

// The permissions are set after writing, so the file ends up with exactly these, whatever the
// umask gave it at creation. A failed assertion ends only this helper, not the test that called
// it.
void writeFile(const QString& path, const QByteArray& data, QFile::Permissions permissions)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(data);
    file.close();
    file.setPermissions(permissions);
}

void install(const QString& program)
{
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(at("lib")));
    ASSERT_TRUE(QDir().mkpath(at("etc/multi-user.target.wants")));
    // This is mode 0755. Write permission for group or others would matter: the restore logic does
    // not run a pmset that others could change.
    const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                      QFile::ReadOther | QFile::ExeOther;
    QFile(at("lib")).setPermissions(exec);
    // Writes its arguments to a file one level above lib, so the test can see that it ran and how.
    writeFile(at("lib/pmset"), "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/../pmset.args\"\n", exec);
    writeFile(at("lib/jp.hedmarsk.tavrel.sleep-reset.plist"), "<plist/>", QFile::ReadOwner | QFile::WriteOwner);
    writeFile(at("etc/jp.hedmarsk.tavrel.sleep-reset.service"), "[Service]\n", QFile::ReadOwner | QFile::WriteOwner);
    QFile::link(at("etc/jp.hedmarsk.tavrel.sleep-reset.service"),
                at("etc/multi-user.target.wants/jp.hedmarsk.tavrel.sleep-reset.service"));
    // QFile::copy does not overwrite, so the name must be free.
    QFile::remove(at("lib/jp.hedmarsk.tavrel.sleep-reset"));
    ASSERT_TRUE(QFile::copy(program, at("lib/jp.hedmarsk.tavrel.sleep-reset")));
}

int run(const QString& program)
{
    QProcess process;
    process.start(program, {});
    EXPECT_TRUE(process.waitForFinished(30000));
    // A crash gives -1, which no normal exit code of a program can be mistaken for.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool anyLeft()
{
    for (const char* file : {"lib/jp.hedmarsk.tavrel.sleep-reset.plist", "lib/jp.hedmarsk.tavrel.sleep-reset",
                             "etc/jp.hedmarsk.tavrel.sleep-reset.service",
                             "etc/multi-user.target.wants/jp.hedmarsk.tavrel.sleep-reset.service"}) {
        // exists() follows a link, so a link whose unit is already deleted would look gone;
        // isSymLink() still finds it.
        if (QFileInfo(at(file)).exists() || QFileInfo(at(file)).isSymLink())
            return true;
    }
    return false;
}

} // namespace

// The same paths are written down twice, as macros and as constants. Changing one side alone fails
// here.
TEST(CoverstayProgram, FixedPathsAreTheRootSideTable)
{
    EXPECT_STREQ(COVERSTAY_PMSET, SystemPrograms::rootPmset);
    EXPECT_STREQ(COVERSTAY_DAEMON, SystemPrograms::coverstayDaemon);
    EXPECT_STREQ(COVERSTAY_HELPER, SystemPrograms::coverstayHelper);
    EXPECT_STREQ(COVERSTAY_UNIT, SystemPrograms::coverstayUnit);
    EXPECT_STREQ(COVERSTAY_UNIT_LINK, SystemPrograms::coverstayUnitLink);
}

// One test walks the cases in turn: they share the build-time folder.
TEST(CoverstayProgram, RestoresOnceFromItsInstalledCopyOrFromTheApplicationFolder)
{
    const QString built = QStringLiteral(COVERSTAY_TEST_PROGRAM);

    install(built);
    // The installed copy runs and has to delete its own file along with the others.
    EXPECT_EQ(run(at("lib/jp.hedmarsk.tavrel.sleep-reset")), 0);
    EXPECT_FALSE(anyLeft());
    QFile args(at("pmset.args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), QByteArray("-a disablesleep 0\n"));
    args.close();

    // Property list deleted by hand, started from the application folder: the installed copy goes,
    // the program that ran stays.
    install(built);
    QFile::remove(at("lib/jp.hedmarsk.tavrel.sleep-reset.plist"));
    QFile::remove(at("pmset.args"));
    // The deletion goes by the fixed paths and not by where the running program lies, so the copy
    // in lib goes and this one stays.
    EXPECT_EQ(run(built), 0);
    EXPECT_FALSE(anyLeft());
    EXPECT_TRUE(QFile::exists(at("pmset.args")));
    EXPECT_TRUE(QFile::exists(built));
    QDir(root).removeRecursively();
}

TEST(CoverstayProgram, LinksTheCLibraryOnly)
{
    if (COVERSTAY_SANITIZED)
        GTEST_SKIP() << "the sanitizer runtimes bring their own libraries";
    QProcess readelf;
    readelf.start(QStringLiteral("/usr/bin/readelf"), {QStringLiteral("-d"), QStringLiteral(COVERSTAY_PROGRAM)});
    // A missing or failing readelf says nothing about the program, so the test is skipped, not
    // failed.
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        GTEST_SKIP() << "readelf is not available";
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    QStringList needed;
    // Picks the library name from a line such as "(NEEDED) Shared library: [libc.so.6]", here
    // libc.so.6.
    const QRegularExpression shared(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    for (auto it = shared.globalMatch(dynamic); it.hasNext();)
        needed << it.next().captured(1);
    // The whole list is compared, so one more library, such as the C++ runtime, fails the test.
    EXPECT_EQ(needed, QStringList{QStringLiteral("libc.so.6")});
}
