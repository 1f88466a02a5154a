#pragma once

#include "model/ConfigStore.h"
#include "model/L.h"
#include "support/AppModelHarness.h"

#include <atomic>

// A run controller on fakes, driven one second at a time: the clock moves and the run timer fires.
// The chip temperature is the test's; settings are given before the model is made.
class RunHarness : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        m_closedLog.reset();
        m_thermal = std::make_unique<ThermalWatch>(
            ThermalWatch::Options{[this] {
                                      const double chip = m_chip.load();
                                      return chip > 0 ? QList<TemperatureValue>{{QStringLiteral("k10temp tdie"), chip}}
                                                      : QList<TemperatureValue>{};
                                  },
                                  std::nullopt, 1000});
        m_closedLog =
            std::make_unique<LidThermalLog>(LidThermalLog::Options{m_thermal.get(), m_info.get(), elapsedClock()});
    }

    // A model whose settings are `settings`, started with `choice`.
    AppModel& startRun(const QString& choice, const Settings& settings = Settings())
    {
        ConfigStore::save(settings);
        AppModel& m = makeModel();
        m.setChoice(choice);
        m.start();
        return m;
    }

    // The lid-closed mode armed on the setup screen, then the run started with it.
    AppModel& startLidRun(const QString& choice, const Settings& settings = Settings())
    {
        ConfigStore::save(settings);
        AppModel& m = makeModel();
        m.setChoice(choice);
        m.setLidGuard(true);
        m_lid.completeStart(AdminResult::ok());
        m.start();
        return m;
    }

    // Waits until the temperature watch has read the chip at `celsius`.
    bool chipReads(double celsius)
    {
        m_chip = celsius;
        m_thermal->refreshNow();
        return TestEnv::waitUntil([&] { return m_thermal->reading().chip == celsius; });
    }

    QStringList macTexts() const
    {
        QStringList texts;
        for (const auto& [body, category] : m_notices.mac)
            texts << body;
        return texts;
    }
    QString lockPath() const { return configDir() + QStringLiteral("current"); }

    static Settings withPush(Settings s)
    {
        s.pushEnabled = true;
        s.pushTopic = QStringLiteral("tavrel-test-topic");
        return s;
    }

    std::atomic<double> m_chip = 0;
};
