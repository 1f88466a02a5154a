#pragma once

#include <QObject>

#include <array>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as a Qt signal on the main thread. The handler only writes the signal's
// number into a socket pair; a socket notifier reads it in the event loop, so no application code
// runs in signal context. The signals are caught, never ignored: an ignored signal would be
// inherited by the programs we start. One instance per process. The program catches them from its
// first instant (catchEarly), before the event loop and any slow start-up step: what arrives
// meanwhile waits in the socket until the instance reads it.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // In this order.
    static constexpr std::array<int, 3> handled{15, 2, 1};

    // False when the socket pair or a handler could not be set up; the signals then keep their
    // default action.
    bool isInstalled() const { return m_installed; }

    // Catches the signals from now on, for the rest of the process: no instance puts the old
    // dispositions back. Needs no Qt object; an instance made later reads what arrived.
    static bool catchEarly();

Q_SIGNALS:
    void received(int signal);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};
