// How much the process grows while the update archive downloads: a loopback server (a thread of its
// own, writing from one small buffer) answers archives of several sizes, with and without a
// length, and the installer's real web download writes them into its work folder. The figure is
// the peak resident size during the download (VmHWM, reset just before it) less the resident size
// at its start. Answers larger than the cap are refused; the time to the refusal is printed too.
// The archives carry no signature, so each download ends as a signature failure after the body.
//   build/benchmarks/update_download_bench
#include "model/TestHooks.h"
#include "platform/SystemLog.h"
#include "update/UpdateInstaller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
qint64 statusKb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The peak becomes the current size.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// One answer at a time: a head (with the length or without), then `size` bytes; ".sig" is not found.
class Server {
public:
    Server()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Server()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }

    void answer(qint64 size, bool withLength)
    {
        m_size = size;
        m_withLength = withLength;
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/Tavrel.zip").arg(m_port)); }

private:
    void run()
    {
        static const std::string chunk(1 << 20, 'z');
        for (;;) {
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            char request[4096];
            const ssize_t got = ::recv(client, request, sizeof request - 1, 0);
            const std::string head(request, got > 0 ? size_t(got) : 0);
            if (head.find(".sig ") != std::string::npos) {
                send(client, "HTTP/1.1 404 X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            } else {
                std::string reply = "HTTP/1.1 200 X\r\nConnection: close\r\n";
                if (m_withLength)
                    reply += "Content-Length: " + std::to_string(m_size) + "\r\n";
                if (send(client, reply + "\r\n")) {
                    for (qint64 left = m_size; left > 0;) {
                        const size_t n = size_t(std::min<qint64>(left, qint64(chunk.size())));
                        if (!send(client, chunk.substr(0, n)))
                            break;
                        left -= qint64(n);
                    }
                }
            }
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }

    static bool send(int fd, const std::string& data)
    {
        for (size_t done = 0; done < data.size();) {
            const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_size{0};
    std::atomic<bool> m_withLength{true};
    std::thread m_thread;
};

void measure(Server& server, qint64 megabytes, bool withLength)
{
    server.answer(megabytes << 20, withLength);
    malloc_trim(0);
    const qint64 start = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    qint64 received = 0;
    std::optional<UpdateInstaller::Result> result;
    QEventLoop loop;
    const UpdateInstaller installer;
    auto task = installer.download(
        server.url(), QStringLiteral("1.0"), [&](double, qint64 bytes, qint64) { received = bytes; }, {},
        [&](const UpdateInstaller::Result& r) {
            result = r;
            loop.quit();
        });
    loop.exec();
    const qint64 growth = statusKb("VmHWM") - start;
    const auto* failure = std::get_if<UpdateInstaller::Failure>(&*result);
    std::printf("%4lld MB %-14s growth %6.1f MB  %5.2f s  received %4lld MB  %s\n", static_cast<long long>(megabytes),
                withLength ? "with length" : "without length", double(growth) / 1024, double(clock.elapsed()) / 1000,
                static_cast<long long>(received >> 20),
                failure ? failure->description().toUtf8().constData() : "verified");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("TMPDIR", QFile::encodeName(home.path()));
    qputenv("TAVREL_TEST_NO_ADMIN", "1"); // http to this machine
    QCoreApplication app(argc, argv);
    SystemLog::setSinkForTesting([](const QString&) {});
    std::printf("archive cap %lld MB\n", static_cast<long long>(UpdateInstaller::archiveSizeCap >> 20));
    Server server;
    for (const qint64 size : {16, 128, 500})
        measure(server, size, true);
    measure(server, 500, false);
    measure(server, 600, true);
    measure(server, 600, false);
    return 0;
}
