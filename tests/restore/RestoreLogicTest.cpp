/*
 * Runs the restore logic inside the test process on a temporary folder, with a shell script in
 * place of pmset. Each case sets up the script, its mode, its folder's mode and the expected
 * owner, then checks the exit value, whether the script ran, and that the daemon files are gone.
 */
#include "restore_logic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

// The script lies in bin, so the record lands in the temporary folder itself, where the test looks
// for it.
const char* recordArgs = "echo \"$@\" > \"$(dirname \"$0\")/../pmset.args\"\n";

struct Case {
    const char* name;
    const char* pmsetBody; // nullptr: no pmset at all
    bool daemonPresent;
    mode_t pmsetMode;
    mode_t folderMode;
    bool ownedByOther;
    int expectedExit;
    // Kept apart from the exit value, because 1 can mean that pmset ran and failed or that it was
    // not run.
    bool pmsetRuns;
};

// Lets a failing case print its name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class RestoreLogicTest : public ::testing::TestWithParam<Case> {
protected:
    QString path(const char* name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }

    void touch(const char* name)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }

    void writePmset(const QByteArray& body, mode_t mode)
    {
        QFile file(path("bin/pmset"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The arguments are recorded before the body runs, so even a script that kills itself
        // leaves its trace.
        file.write("#!/bin/sh\n" + QByteArray(recordArgs) + body);
        file.close();
        ::chmod(QFile::encodeName(file.fileName()).constData(), mode);
    }

    QTemporaryDir m_dir;
};

TEST_P(RestoreLogicTest, RunsTrustedPmsetOnceAndAlwaysDeletesTheDaemonFiles)
{
    const Case c = GetParam();
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("wants")));
    if (c.pmsetBody)
        writePmset(c.pmsetBody, c.pmsetMode);
    ::chmod(QFile::encodeName(path("bin")).constData(), c.folderMode);
    if (c.daemonPresent)
        touch("daemon.plist");
    touch("unit.service");
    touch("wants/unit.service");
    touch("helper");

    const QByteArray pmset = QFile::encodeName(path("bin/pmset"));
    const QByteArray daemon = QFile::encodeName(path("daemon.plist"));
    const QByteArray unit = QFile::encodeName(path("unit.service"));
    const QByteArray link = QFile::encodeName(path("wants/unit.service"));
    const QByteArray helper = QFile::encodeName(path("helper"));
    // The struct holds bare pointers into the byte arrays above, which must outlive the call. For
    // a foreign owner the expected user id is shifted by one, since giving the file away would
    // need root.
    const restore_paths paths{pmset.constData(), daemon.constData(), unit.constData(),
                              link.constData(),  helper.constData(), c.ownedByOther ? ::getuid() + 1 : ::getuid()};

    EXPECT_EQ(restore_sleep_setting(&paths, environ), c.expectedExit);
    // The files must go in the failing cases too, and a property list that was missing from the
    // start is no error.
    for (const char* gone : {"daemon.plist", "unit.service", "wants/unit.service", "helper"})
        EXPECT_FALSE(QFile::exists(path(gone))) << gone;
    QFile args(path("pmset.args"));
    EXPECT_EQ(args.exists(), c.pmsetRuns);
    if (c.pmsetRuns && args.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(args.readAll(), QByteArray("-a disablesleep 0\n"));
    }
}

// Mode 0775 lets the group write to pmset, and 0757 lets others write to its folder. Either one is
// enough for exit 1 without a run.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreLogicTest,
    ::testing::Values(Case{"Succeeds", "exit 0\n", true, 0755, 0755, false, 0, true},
                      Case{"PropertyListDeletedByHand", "exit 0\n", false, 0755, 0755, false, 0, true},
                      Case{"PmsetFails", "exit 3\n", true, 0755, 0755, false, 1, true},
                      Case{"PmsetKilled", "kill -KILL $$\n", true, 0755, 0755, false, 1, true},
                      Case{"PmsetMissing", nullptr, true, 0755, 0755, false, 1, false},
                      Case{"PmsetWritableByGroup", "exit 0\n", true, 0775, 0755, false, 1, false},
                      Case{"FolderWritableByOthers", "exit 0\n", true, 0755, 0757, false, 1, false},
                      Case{"PmsetOwnedBySomeoneElse", "exit 0\n", true, 0755, 0755, true, 1, false}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
