#pragma once

#include "platform/Notifications.h"
#include "services/InfoWatch.h"
#include "services/LidThermalLog.h"
#include "services/Notifier.h"
#include "services/SampleRecorder.h"
#include "services/SystemWatch.h"
#include "services/ThermalWatch.h"
#include "support/AppModelHarness.h"
#include "ui/AppearanceState.h"
#include "ui/MaterialSymbols.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

// A notification server that is there and answers nothing.
class QuietNotifications : public Notifications {
public:
    void probe(std::function<void(const std::optional<QString>& error)>) override {}
    void notify(const Message&, std::function<void(const Sent&)> done) override { done(Sent{1, {}}); }
    bool openSettings() override { return true; }
};

// The shell's windows on a run controller of fakes: the harness's watches stand in for the shared
// ones the screens read, and a notifier on a silent server for the system's.
class WindowHarness : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        MaterialSymbols::registerFont();
        AppearanceState::shared().setAppearance(Appearance::light);
        SystemWatch::setShared(m_watch.get());
        ThermalWatch::setShared(m_thermal.get());
        InfoWatch::setShared(m_info.get());
        LidThermalLog::setShared(m_closedLog.get());
        SampleRecorder::setShared(m_samples.get());
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SystemWatch::setShared(nullptr);
        ThermalWatch::setShared(nullptr);
        InfoWatch::setShared(nullptr);
        LidThermalLog::setShared(nullptr);
        SampleRecorder::setShared(nullptr);
        AppModelHarness::TearDown();
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QuietNotifications m_server;
    Notifier m_notifier{m_server};
};
