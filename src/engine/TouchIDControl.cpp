#include "engine/TouchIDControl.h"

namespace {

class SystemTouchIDControl : public TouchIDControl {
public:
    bool isEnabled() override { return TouchIDSudo::isEnabled(); }
    TouchIDSudo::Availability availability() override { return TouchIDSudo::availability(); }
    AdminResult apply(bool enable, const QString& password) override { return TouchIDSudo::apply(enable, password); }
};

} // namespace

TouchIDControl& TouchIDControl::system()
{
    static SystemTouchIDControl control;
    return control;
}
