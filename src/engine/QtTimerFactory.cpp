#include "engine/QtTimerFactory.h"

#include <QTimer>

namespace {

class QtRunTimer : public RunTimer {
public:
    QtRunTimer(std::chrono::milliseconds interval, std::function<void()> fire) : m_timer(new QTimer)
    {
        m_timer->setInterval(interval);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start();
    }

    // Deleted later: the handle may go while the timer is still delivering its own firing.
    ~QtRunTimer() override
    {
        m_timer->stop();
        QObject::disconnect(m_timer, &QTimer::timeout, nullptr, nullptr);
        m_timer->deleteLater();
    }

private:
    QTimer* m_timer;
};

} // namespace

std::unique_ptr<RunTimer> QtTimerFactory::start(std::chrono::milliseconds interval, std::function<void()> fire)
{
    return std::make_unique<QtRunTimer>(interval, std::move(fire));
}
