/*
 * Carries signals from the handler into the event loop through one socket pair held in file-level
 * state. Either catchEarly() or the constructor opens the pair and sets the handlers, and
 * whichever comes second reuses what is there. onSignal() writes a byte, the notifier wakes
 * readPending(), and that emits received() for each byte.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the handler, [1] is read by the notifier.
int pipeFds[2] = {-1, -1};
// The dispositions found before ours, in the order of handled, for restoreHandlers().
struct sigaction previous[3];
bool handlersSet = false;
bool handlersAll = false; // every handler took
bool caughtForProcess = false;
bool instanceMade = false;

void onSignal(int signal)
{
    // write() may change errno, and the interrupted code may be about to check it.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full socket already holds a pending wake-up; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[0], &number, 1);
    errno = saved;
}

bool makeNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool openSocketPair()
{
    // Already open after catchEarly(); a new pair would lose the signals waiting in the old one.
    if (pipeFds[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0)
        return false;
    if (makeNonBlocking(pipeFds[0]) && makeNonBlocking(pipeFds[1]))
        return true;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
    return false;
}

bool setHandlers()
{
    // A second pass would save onSignal itself as the previous handler, and restoring would then
    // put ours back.
    if (handlersSet)
        return handlersAll;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool all = true;
    // The call stands before "&& all", so the remaining signals are still set up after one fails.
    for (std::size_t i = 0; i < TerminationSignals::handled.size(); ++i)
        all = ::sigaction(TerminationSignals::handled[i], &action, &previous[i]) == 0 && all;
    handlersSet = true;
    handlersAll = all;
    return all;
}

void restoreHandlers()
{
    // Handlers go back before the sockets close; otherwise a late signal would write to a closed
    // or reused descriptor.
    for (std::size_t i = 0; i < TerminationSignals::handled.size(); ++i)
        ::sigaction(TerminationSignals::handled[i], &previous[i], nullptr);
    handlersSet = false;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

} // namespace

bool TerminationSignals::catchEarly()
{
    // The header spells the numbers out; this stops the build if they differ from the platform's.
    static_assert(handled[0] == SIGTERM && handled[1] == SIGINT && handled[2] == SIGHUP);
    if (caughtForProcess)
        return true;
    if (instanceMade || !openSocketPair())
        return false;
    caughtForProcess = setHandlers();
    return caughtForProcess;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // A refused instance has no notifier, which tells its destructor to leave the shared state
    // alone.
    if (instanceMade || !openSocketPair())
        return; // one instance per process
    instanceMade = true;
    m_notifier = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    m_installed = caughtForProcess || setHandlers();
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    delete m_notifier;
    instanceMade = false;
    // Caught early, the signals stay caught to the process's end: one that comes during the last
    // teardown waits in the socket, unread, instead of killing the process halfway.
    if (!caughtForProcess)
        restoreHandlers();
}

void TerminationSignals::readPending()
{
    unsigned char numbers[16];
    for (;;) {
        const ssize_t count = ::read(pipeFds[1], numbers, sizeof numbers);
        // The socket is non-blocking, so once it is drained read() fails instead of waiting, and
        // the loop ends.
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT received(numbers[i]);
    }
}
