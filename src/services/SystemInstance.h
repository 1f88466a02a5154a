#pragma once

#include <QtGlobal>

// Where a class's shared() finds the system's one instance. The shell's maker hands in how to get
// it (made there on first use, with its collaborators); a test may put a stand-in over it. Nothing
// below the shell asks: the objects come to them through their constructors. Main thread.
template <typename T> class SystemInstance {
public:
    using Maker = T& (*)();

    static T& get()
    {
        Slot& s = slot();
        if (s.standIn)
            return *s.standIn;
        if (!s.maker)
            qFatal("Tavrel: the system's objects are asked for before the shell made them");
        return s.maker();
    }
    static void setMaker(Maker maker) { slot().maker = maker; }
    // Not owned; nullptr goes back to the system's.
    static void setStandIn(T* standIn) { slot().standIn = standIn; }

private:
    struct Slot {
        Maker maker = nullptr;
        T* standIn = nullptr;
    };
    static Slot& slot()
    {
        static Slot s;
        return s;
    }
};
