#pragma once

#include "model/Choices.h"
#include "model/NotifyEvent.h"
#include "model/RunConditions.h"

#include <QString>

#include <array>

// The user's settings, loaded once and saved on every change.
struct Settings {
    bool preventDisplaySleep = true;
    ThenAction thenAction = ThenAction::none;
    QString lastChoice = QStringLiteral("2");
    QString commandLastChoice = QStringLiteral("4");
    CloseAction closeAction = CloseAction::menubar;
    AppAppearance appearance = AppAppearance::automatic;
    qint64 historyLimit = 30;
    RunConditions conditions;
    bool checkUpdates = true;
    bool dimWhenIdle = false;
    qint64 dimMinutes = 5;
    NotifyEvents macEvents = NotifyEventSet::macDefault();
    NotifyEvents phoneEvents = NotifyEventSet::phoneDefault();
    bool pushEnabled = false;
    QString pushTopic;
    qint64 infoOpenSeconds = 60;
    qint64 infoClosedSeconds = 60;

    static constexpr std::array<qint64, 3> historyLimits{10, 30, 100};
    static constexpr std::array<qint64, 6> dimChoices{1, 3, 5, 10, 15, 30};
    static constexpr std::array<qint64, 4> infoOpenChoices{0, 30, 60, 300};
    static constexpr std::array<qint64, 3> infoClosedChoices{0, 60, 300};

    bool operator==(const Settings&) const = default;

    DisplayChoice display() const;
    // Choosing off leaves dimWhenIdle as it was, so a later dim or on choice knows it.
    void setDisplay(DisplayChoice choice);
};
