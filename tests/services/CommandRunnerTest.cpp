/*
 * Runs real programs through runCommand and checks the status, the two output streams, the
 * environment and the descriptors that the child sees. Small shell scripts serve as probes:
 * shell() hands one to /bin/sh, and what it prints comes back as text to compare. The last tests
 * pass words quoted by shellQuote through a real shell, and check that onMain gets a block run
 * while a dialog has its own event loop.
 */
#include "services/CommandRunner.h"
#include "model/L.h"

#include <QDialog>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

const QString sh = QStringLiteral("/bin/sh");

// With `sh -c` the first entry of `more` becomes $0; the script's "$@" starts at the second.
CommandResult shell(const QString& script, const QStringList& more = {}, const Environment& env = {})
{
    return runCommand(sh, QStringList{QStringLiteral("-c"), script} + more, env);
}

QStringList sortedLines(const QString& text)
{
    // Sorted because the child may list its variables in another order; the empty piece after the
    // last line break is dropped.
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

QStringList ourEnvironment()
{
    // Read at the time of the call, so a variable set by the test beforehand is included.
    QStringList lines = QProcessEnvironment::systemEnvironment().toStringList();
    lines.sort();
    return lines;
}

} // namespace

TEST(RunCommand, AProgramThatCannotStartGivesMinusOneAndSaysWhy)
{
    const QString path = QStringLiteral("/nonexistent/tavrel-no-such-program");
    const CommandResult r = runCommand(path, {QStringLiteral("x")});
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(r.stdoutText.isEmpty());
    // The reason is taken from the system's own text for ENOENT, so the check does not depend on
    // the language of the machine.
    EXPECT_EQ(r.stderrText, L(QStringLiteral("%@ を起動できませんでした: %@"), path, qt_error_string(ENOENT)));
    EXPECT_TRUE(r.stderrText.startsWith(path + QStringLiteral(" を起動できませんでした: ")));
}

TEST(RunCommand, GivesStatusAndBothStreamsAndArgumentsArriveWhole)
{
    // printf repeats its format for each argument, so the empty one shows as nothing between two
    // bars. The leading "sh" is $0 and is not printed.
    const CommandResult r = shell(QStringLiteral("printf '%s|' \"$@\"; echo oops >&2; exit 3"),
                                  {QStringLiteral("sh"), QStringLiteral("a b"), QString(), QStringLiteral("'\"$x")});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.stdoutText, QStringLiteral("a b||'\"$x|"));
    EXPECT_EQ(r.stderrText, QStringLiteral("oops\n")); // nothing trimmed

    // A program killed by a signal gives the bare signal number, not the 128 + 9 a shell would
    // report.
    EXPECT_EQ(shell(QStringLiteral("kill -KILL $$")).status, 9);
}

TEST(RunCommand, AFullStandardErrorBeforeAnyOutputDoesNotStall)
{
    // This is more than a Linux pipe holds by default, so the child blocks until standard error is
    // read. A runner that waited for standard output first would never see "done".
    const CommandResult r = shell(QStringLiteral("head -c 300000 /dev/zero | tr '\\0' e >&2; echo done"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stdoutText, QStringLiteral("done\n"));
    EXPECT_EQ(r.stderrText.size(), 300000);
}

TEST(RunCommand, StandardInputIsEmptyAndNoOtherDescriptorLeaks)
{
    const int leaked = ::open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
    ASSERT_GE(leaked, 0);
    // cat returns without output only if standard input is already at its end. The closing `exit
    // 0` is needed because the test before it fails when the descriptor is absent, which is the
    // good case.
    const CommandResult r = shell(QStringLiteral("cat; [ -e /proc/self/fd/%1 ] && echo leaked; exit 0")
                                      .replace(QStringLiteral("%1"), QString::number(leaked)));
    ::close(leaked);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stdoutText, QString());
}

TEST(RunCommand, EmptyEnvironmentInheritsOursAndAGivenPathIsMergedOverIt)
{
    qputenv("TAVREL_RUNNER_PROBE", "inherited value");
    const CommandResult same = runCommand(QStringLiteral("/usr/bin/env"), {});
    EXPECT_EQ(sortedLines(same.stdoutText), ourEnvironment());

    const Environment path{{QStringLiteral("PATH"), QStringLiteral("/opt/probe/bin:/usr/bin")}};
    const CommandResult merged = runCommand(QStringLiteral("/usr/bin/env"), {}, path);
    QStringList expected;
    for (const QString& line : ourEnvironment())
        expected << (line.startsWith(QStringLiteral("PATH=")) ? QStringLiteral("PATH=/opt/probe/bin:/usr/bin") : line);
    // Without a PATH of our own the loop above had no line to swap, so the given one is an
    // addition.
    if (!qEnvironmentVariableIsSet("PATH"))
        expected << QStringLiteral("PATH=/opt/probe/bin:/usr/bin");
    expected.sort();
    EXPECT_EQ(sortedLines(merged.stdoutText), expected);
    qunsetenv("TAVREL_RUNNER_PROBE");
}

TEST(RunCommand, InvalidUtf8BecomesTheReplacementCharacter)
{
    // The bytes 0xFF and 0xFE cannot occur in UTF-8. Each becomes one U+FFFD and the text beside
    // it stays.
    const CommandResult r = shell(QStringLiteral("printf '\\377ok\\n'; printf 'x\\376' >&2"));
    EXPECT_EQ(r.stdoutText, QString(QChar(0xFFFD)) + QStringLiteral("ok\n"));
    EXPECT_EQ(r.stderrText, QStringLiteral("x") + QChar(0xFFFD));
}

TEST(ShellQuote, QuotesEveryWordSoTheShellReadsItBack)
{
    // Without the quotes an empty word would vanish from the command line and shift the arguments
    // after it.
    EXPECT_EQ(shellQuote(QString()), QStringLiteral("''"));
    EXPECT_EQ(shellQuote(QStringLiteral("'''")), QStringLiteral("''\\'''\\'''\\'''"));
    // A quote inside the word closes the quoted part, adds an escaped quote and opens a new part:
    // 'a' then \' then 'b', written together.
    EXPECT_EQ(shellQuote(QStringLiteral("a'b")), QStringLiteral("'a'\\''b'"));
    for (const QString& word :
         {QString(), QStringLiteral("a b"), QStringLiteral("$(echo x)`id`"), QStringLiteral("\\n\"'*?"),
          QStringLiteral("line\nbreak"), QStringLiteral("-n"), QStringLiteral("設定 フォルダ")}) {
        // The '%s' format prints the word as data, so "-n" is not read as an option and "\n" stays
        // a backslash and an n.
        const CommandResult r = shell(QStringLiteral("printf '%s' ") + shellQuote(word));
        EXPECT_EQ(r.stdoutText, word) << word.toStdString();
    }
}

TEST(OnMain, ABlockPostedFromAnotherThreadRunsWhileAModalDialogIsOpen)
{
    QDialog dialog;
    bool ranWhileOpen = false;
    std::thread poster;
    // The timer fires only once exec() runs its event loop, so the thread starts and posts while
    // the dialog is open.
    QTimer::singleShot(0, &dialog, [&] {
        poster = std::thread([&] {
            onMain([&] {
                ranWhileOpen = dialog.isVisible();
                dialog.accept();
            });
        });
    });
    QTimer::singleShot(20000, &dialog, &QDialog::reject); // a hang fails instead of blocking the run
    const int answer = dialog.exec();
    // Joined before the locals its lambda refers to go away; destroying a thread that was not
    // joined would also end the program.
    poster.join();
    EXPECT_EQ(answer, QDialog::Accepted);
    EXPECT_TRUE(ranWhileOpen);
}
