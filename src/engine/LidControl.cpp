#include "engine/LidControl.h"

#include "services/LidGuard.h"

namespace {

class SystemLidControl : public LidControl {
public:
    void start(qint32 pid, std::function<void(AdminResult)> completion) override
    {
        LidGuard::start(pid, std::move(completion));
    }
    void release(bool sleepIfClosed, std::function<void(bool)> completion) override
    {
        LidGuard::release(sleepIfClosed, std::move(completion));
    }
    void restoreLeftover(std::function<void(AdminResult)> completion) override
    {
        LidGuard::restoreLeftover(std::move(completion));
    }
    std::optional<bool> disabledNow() override { return LidGuard::disabledNow(); }
};

} // namespace

LidControl& LidControl::system()
{
    static SystemLidControl control;
    return control;
}
