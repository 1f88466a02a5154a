#include "services/CommandRunner.h"

#include "model/L.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace {

// A NULL-terminated vector of C strings that owns its bytes for as long as the spawn needs them.
class CStringVector {
public:
    explicit CStringVector(QList<QByteArray> items) : m_items(std::move(items))
    {
        m_pointers.reserve(static_cast<size_t>(m_items.size()) + 1);
        for (QByteArray& item : m_items)
            m_pointers.push_back(item.data());
        m_pointers.push_back(nullptr);
    }

    // The pointers lead into m_items: moving keeps both buffers, a copy would not be safe to make.
    CStringVector(const CStringVector&) = delete;
    CStringVector& operator=(const CStringVector&) = delete;
    CStringVector(CStringVector&&) = default;
    CStringVector& operator=(CStringVector&&) = default;

    char* const* data() const { return m_pointers.data(); }

private:
    QList<QByteArray> m_items;
    std::vector<char*> m_pointers;
};

CStringVector argumentVector(const QString& path, const QStringList& args)
{
    QList<QByteArray> items{QFile::encodeName(path)};
    for (const QString& arg : args)
        items << arg.toUtf8();
    return CStringVector(std::move(items));
}

// This process's environment as it is now, with `env` merged over it. Inherited entries are kept as
// bytes, so a value that is not valid UTF-8 reaches the child unchanged.
CStringVector mergedEnvironment(const Environment& env)
{
    QList<QByteArray> items;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray line(*entry);
        const qsizetype eq = line.indexOf('=');
        const QString key = QString::fromUtf8(eq < 0 ? line : line.left(eq));
        if (!env.contains(key))
            items << line;
    }
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        items << it.key().toUtf8() + '=' + it.value().toUtf8();
    return CStringVector(std::move(items));
}

struct Pipe {
    int read = -1;
    int write = -1;

    bool open()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    void close()
    {
        closeFd(read);
        closeFd(write);
    }
};

// The child's set-up: stdin from /dev/null, both outputs into our pipes, nothing else inherited.
// Signals start at their defaults and unblocked, whatever the calling thread has done with them.
class SpawnSetup {
public:
    SpawnSetup(const Pipe& out, const Pipe& err)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&m_actions, out.write, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, err.write, STDERR_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);

        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// Reads both pipes to their end at once, so a child that fills one while we wait on the other
// cannot stall.
void readBoth(int outFd, int errFd, QByteArray& out, QByteArray& err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    QByteArray* buffers[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char chunk[16384];
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                buffers[i]->append(chunk, n);
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            fds[i].fd = -1; // end of stream or a read error: poll skips negative descriptors
            --open;
        }
    }
}

// The exit code of a normal exit; for a child killed by a signal, the signal's number.
int waitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return WTERMSIG(status);
    return -1;
}

CommandResult notStarted(const QString& path, int error)
{
    return {-1, QString(), L(QStringLiteral("%@ を起動できませんでした: %@"), path, qt_error_string(error))};
}

} // namespace

CommandResult runCommand(const QString& path, const QStringList& args, const Environment& env)
{
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open()) {
        const int error = errno;
        out.close();
        err.close();
        return notStarted(path, error);
    }

    const CStringVector argv = argumentVector(path, args);
    // With an empty `env` this is this process's environment exactly, byte for byte.
    const CStringVector environment = mergedEnvironment(env);
    const SpawnSetup setup(out, err);
    const QByteArray program = QFile::encodeName(path);

    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.constData(), setup.actions(), setup.attributes(), argv.data(), environment.data());
    Pipe::closeFd(out.write);
    Pipe::closeFd(err.write);
    if (spawned != 0) {
        out.close();
        err.close();
        return notStarted(path, spawned);
    }

    QByteArray outBytes;
    QByteArray errBytes;
    readBoth(out.read, err.read, outBytes, errBytes);
    out.close();
    err.close();
    const int status = waitForExit(pid);
    // QString::fromUtf8 turns every invalid sequence into U+FFFD and trims nothing.
    return {status, QString::fromUtf8(outBytes), QString::fromUtf8(errBytes)};
}

QString shellQuote(const QString& word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

void onMain(std::function<void()> block)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !block)
        return;
    // A queued call is an event of the main thread: nested loops (modal dialogs, open menus) deliver it too.
    QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}
