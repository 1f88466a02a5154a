// The fingerprint route of the administrator step: sudo in a pseudo-terminal. A fingerprint that is
// accepted lets sudo run the command; as soon as sudo falls back to asking for a password (its prompt
// is our marker), the terminal is closed so that sudo gives up instead of waiting.
#include "services/LidGuard.h"

#include <QByteArray>
#include <QUtf8StringView>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto timeLimit = std::chrono::seconds(60);
constexpr auto closedPause = std::chrono::milliseconds(200);
constexpr int pollMs = 300;
const QByteArray promptMarker = QByteArrayLiteral("TR_TOUCHID_PROMPT");

void closeTerminal(int& fd)
{
    if (fd < 0)
        return;
    ::close(fd);
    fd = -1;
}

// Reads what the terminal has; true when the password prompt has now been seen.
bool readTerminal(int& terminal, QByteArray& output)
{
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, pollMs) <= 0)
        return false;
    char chunk[512];
    const ssize_t n = ::read(terminal, chunk, sizeof chunk);
    // Linux reports the far side's close as EIO: the end of the input, as 0 bytes are.
    if (n == 0 || (n < 0 && errno == EIO)) {
        closeTerminal(terminal);
        return false;
    }
    if (n < 0)
        return false;
    output.append(chunk, n);
    return QUtf8StringView(output).isValidUtf8() && output.contains(promptMarker);
}

bool supervise(pid_t child, int terminal)
{
    const auto deadline = Clock::now() + timeLimit;
    QByteArray output;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            closeTerminal(terminal);
            return false;
        }
        if (terminal < 0) {
            std::this_thread::sleep_for(closedPause);
            continue;
        }
        // Once the prompt is seen the terminal is closed, so nothing is read after it.
        if (readTerminal(terminal, output))
            closeTerminal(terminal);
    }
    closeTerminal(terminal);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

namespace LidGuard {

bool sudoViaTouchID(const QString& sudo, const QString& commandLine)
{
    std::vector<QByteArray> words = {sudo.toLocal8Bit(),  QByteArrayLiteral("-k"),      QByteArrayLiteral("-p"),
                                     promptMarker + '\n', QByteArrayLiteral("/bin/sh"), QByteArrayLiteral("-c"),
                                     commandLine.toUtf8()};
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return false;
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec: the process has other threads.
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return supervise(child, terminal);
}

} // namespace LidGuard
