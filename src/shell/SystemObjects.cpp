/*
 * Creates the long-lived service objects and connects them to each other. Each function holds its
 * object in a local static and gets its collaborators by calling their accessors, so asking for
 * one object first makes those it depends on. install() registers the functions and not the
 * objects, which leaves the making to the first request. The dependencies must stay free of
 * cycles, since a local static whose initializer comes back to itself is undefined behaviour.
 */
#include "shell/SystemObjects.h"

#include "engine/LidControl.h"
#include "engine/TouchIDControl.h"
#include "platform/FingerprintSensor.h"
#include "platform/LidSensor.h"
#include "platform/Notifications.h"
#include "platform/PowerSource.h"
#include "platform/ScreenSource.h"
#include "services/InfoWatch.h"
#include "services/LidThermalLog.h"
#include "services/LoginItem.h"
#include "services/Notifier.h"
#include "services/PushSender.h"
#include "services/SampleRecorder.h"
#include "services/SystemInstance.h"
#include "services/SystemWatch.h"
#include "services/ThermalWatch.h"
#include "services/TouchIDSudo.h"

namespace {

// Each object is made once and never deleted: work on other threads may still reach it at exit.

SystemWatch& watch()
{
    static SystemWatch* const made = [] {
        LidSensor& lid = LidSensor::shared();
        // A lid whose state cannot be read counts as open: an empty closed() becomes false.
        auto* watch = new SystemWatch(PowerSource::shared(), ScreenSource::shared(),
                                      [&lid] { return lid.closed().value_or(false); });
        // The lid is followed as it changes, not only at the run loop's checks.
        lid.setOnChange([watch] { watch->refreshDisplays(); });
        // The sensor's callback keeps this raw pointer, which holds because the object is not
        // deleted.
        return watch;
    }();
    return *made;
}

ThermalWatch& thermal()
{
    static ThermalWatch* const made = new ThermalWatch(ThermalWatch::Options{{}, ThermalWatch::fixed(), 1000});
    return *made;
}

InfoWatch& info()
{
    static InfoWatch* const made = [] {
        InfoWatch::Options options;
        options.power = &PowerSource::shared();
        return new InfoWatch(std::move(options));
    }();
    return *made;
}

LidThermalLog& closedLog()
{
    // Taking these two addresses makes the thermal and info watches first if nobody has asked for
    // them yet. The log thus shares the instances that the accessors hand out.
    static LidThermalLog* const made = new LidThermalLog(LidThermalLog::Options{&thermal(), &info(), {}});
    return *made;
}

SampleRecorder& samples()
{
    static SampleRecorder* const made = [] {
        SampleRecorder::Options options;
        // Captures the source and not a reading, so each call of the function asks for the power
        // state anew.
        options.power = [&power = PowerSource::shared()] { return InfoWatch::currentPower(power); };
        return new SampleRecorder(std::move(options));
    }();
    return *made;
}

Notifier& notifier()
{
    static Notifier* const made = new Notifier(Notifications::shared());
    return *made;
}

PushSender& push()
{
    static PushSender* const made = new PushSender;
    return *made;
}

LoginItem& login()
{
    static LoginItem* const made = new LoginItem;
    return *made;
}

TouchIDControl& touchIDControl()
{
    static TouchIDControl* const made = new SudoTouchIDControl(SystemObjects::touchID());
    return *made;
}

LidControl& lidControl()
{
    // Gets the same TouchIDSudo as touchIDControl(), so both controls work on one object,
    // whichever is made first.
    static LidControl* const made = new GuardLidControl(SystemObjects::touchID());
    return *made;
}

} // namespace

namespace SystemObjects {

void install()
{
    // The type argument and the maker have to match in each line; a service left out here has no
    // maker for its accessor to use.
    SystemInstance<SystemWatch>::setMaker(&watch);
    SystemInstance<ThermalWatch>::setMaker(&thermal);
    SystemInstance<InfoWatch>::setMaker(&info);
    SystemInstance<LidThermalLog>::setMaker(&closedLog);
    SystemInstance<SampleRecorder>::setMaker(&samples);
    SystemInstance<Notifier>::setMaker(&notifier);
    SystemInstance<PushSender>::setMaker(&push);
    SystemInstance<LoginItem>::setMaker(&login);
    SystemInstance<TouchIDControl>::setMaker(&touchIDControl);
    SystemInstance<LidControl>::setMaker(&lidControl);
}

TouchIDSudo& touchID()
{
    // Reached directly by the two controls above and not through a registered maker, so it works
    // before install() as well.
    static TouchIDSudo* const made =
        new TouchIDSudo(TouchIDSudo::Target::system(), FingerprintSensor::shared(), LidSensor::shared());
    return *made;
}

} // namespace SystemObjects
