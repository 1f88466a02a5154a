#pragma once

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// The requests this process sends to the compositor while it lives, as libwayland writes them to
// standard error when WAYLAND_DEBUG is "client": standard error goes to a file meanwhile.
class WaylandRequests {
public:
    // One xdg_toplevel: its title and the toplevel it was made the child of (0: none).
    struct Toplevel {
        int id = 0;
        QString title;
        int parent = 0;
    };

    WaylandRequests()
    {
        if (!m_file.open())
            return;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~WaylandRequests()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    WaylandRequests(const WaylandRequests&) = delete;
    WaylandRequests& operator=(const WaylandRequests&) = delete;

    QString text() const
    {
        std::fflush(stderr);
        QFile log(m_file.fileName());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // The toplevels made so far, in the order they were made.
    QList<Toplevel> toplevels() const
    {
        static const QRegularExpression made(QStringLiteral(R"(get_toplevel\(new id xdg_toplevel@(\d+)\))"));
        static const QRegularExpression parent(
            QStringLiteral(R"(xdg_toplevel@(\d+)\.set_parent\((?:xdg_toplevel@(\d+)|nil)\))"));
        static const QRegularExpression title(QStringLiteral(R"re(xdg_toplevel@(\d+)\.set_title\("(.*)"\))re"));
        QList<Toplevel> out;
        // An id is used again once its toplevel is gone: a request goes to the latest one made.
        const auto latest = [&out](int id) -> Toplevel* {
            for (auto it = out.rbegin(); it != out.rend(); ++it) {
                if (it->id == id)
                    return &*it;
            }
            return nullptr;
        };
        for (const QString& line : text().split(QLatin1Char('\n'))) {
            if (!line.contains(QLatin1String(" -> ")))
                continue;
            if (const QRegularExpressionMatch m = made.match(line); m.hasMatch())
                out.append({m.captured(1).toInt(), QString(), 0});
            else if (const QRegularExpressionMatch p = parent.match(line); p.hasMatch()) {
                if (Toplevel* child = latest(p.captured(1).toInt()))
                    child->parent = p.captured(2).toInt();
            } else if (const QRegularExpressionMatch t = title.match(line); t.hasMatch()) {
                if (Toplevel* named = latest(t.captured(1).toInt()))
                    named->title = t.captured(2);
            }
        }
        return out;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
