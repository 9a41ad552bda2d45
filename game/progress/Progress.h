// The holder of the progress tree: loads it at start-up and is told after every change,
// which it answers with a save request, a change notification and a statistics refresh.
#pragma once

#include "progress/ProgressData.h"

#include <memory>

class Progress {
public:
    // Loads the saved tree, or starts a new game (two basic commanders) when there is none.
    static void Setup();
    static ProgressData* data() { return _data.get(); }

    static void OnDataChanged(EventID eventID);

    // Writes a save that is still waiting for its delay, and waits for writes in flight.
    // Call before the process ends (window closed, end of a headless run, termination
    // signal noticed by the loop).
    static void FlushPendingSave();

    // Drops the tree without saving (tests; a new run in the same process).
    static void Clear();

    // Local time now, in ticks (100 ns since 1 January of year 1).
    static int64_t NowTicks();

private:
    static inline std::unique_ptr<ProgressData> _data;
};
