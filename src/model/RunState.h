#pragma once

#include "model/RawValue.h"

// States of the run controller.
enum class Phase { setup, running, finished };

// A run with an end time, without end, or while an application runs.
enum class GuardMode { timer, infinite, watch };

// Why a run ended; the history stores the words.
enum class FinishReason { timeup, watch, user, idle, battery };
template <> struct RawValues<FinishReason> {
    static constexpr std::array table{std::pair{FinishReason::timeup, "timeup"},
                                      std::pair{FinishReason::watch, "watch"}, std::pair{FinishReason::user, "user"},
                                      std::pair{FinishReason::idle, "idle"},
                                      std::pair{FinishReason::battery, "battery"}};
};

// Putting the lid-closed setting back after a run.
enum class LidRestore { notUsed, restoring, restored, failed };
