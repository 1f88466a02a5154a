#pragma once

class InfoWatch;
class LidThermalLog;
class Notifier;
class SampleRecorder;
class SystemWatch;
class ThermalWatch;

// What the main window's screens read besides the run controller. The application fills it with
// its own objects; tests hand in theirs.
struct ScreenServices {
    SystemWatch& watch;
    Notifier& notifier;
    ThermalWatch& thermal;
    InfoWatch& info;
    LidThermalLog& closedLog;
    SampleRecorder& samples;
};
