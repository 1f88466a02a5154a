#pragma once

#include "engine/AppModel.h"
#include "shell/SystemObjects.h"
#include "shell/SystemRunServices.h"
#include "support/FakeRunServices.h"
#include "support/TestEnv.h"

#include <memory>

// A run controller on the system's own objects of the fake desktop, as the shell fills them; only
// the questions, the lid-closed steps, the fingerprint check, the notices and the applications are
// stand-ins, so that nothing waits for a person or reaches the machine's administrator settings.
class SystemRunTest : public TempHomeTest {
protected:
    void TearDown() override
    {
        m_model.reset();
        TempHomeTest::TearDown();
    }

    AppModel& makeModel()
    {
        SystemObjects::install();
        AppModel::Services services;
        services.alerts = &m_alerts;
        services.lid = &m_lid;
        services.touchID = &m_touchID;
        services.notices = &m_notices;
        services.apps = &m_apps;
        m_model = std::make_unique<AppModel>(m_system.complete(std::move(services)));
        return *m_model;
    }

    SystemRunServices m_system;
    FakeRunAlerts m_alerts;
    FakeLidControl m_lid;
    FakeTouchIDControl m_touchID;
    FakeRunNotices m_notices;
    FakeRunningApps m_apps;
    std::unique_ptr<AppModel> m_model;
};
