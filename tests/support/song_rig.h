// A song player with the window's lists and bars as start-up leaves them, wired to the playing
// logic: one device, "Port A", open; instrumentCount instruments, none chosen; the
// transposition bar at 36. The song file is read from programDirectory's folder.
#pragma once

#include <filesystem>
#include <string>

#include "performance/song_player.h"
#include "support/performance_rig.h"

namespace vornic::testing {

struct SongRig : PerformanceRig {
    FakeProgramDirectory programDirectory;
    FakePickList devices, instruments;
    FakeScrollBar transpositionBar;
    FakeClock clock;
    FakeTimer timer{clock};
    FakeSwitch button;
    performance::SongPlayer song{
        state, pointer, {devices, instruments, transpositionBar, timer, button}, programDirectory,
        box,   clock};

    SongRig(const std::filesystem::path& folder, int instrumentCount, std::int16_t velocity = 63)
        : PerformanceRig(36, velocity), programDirectory{folder} {
        platform.devices = {"Port A"};
        midiOut.ListDevices(devices);
        devices.onSelect = [this] {
            midiOut.OpenDevice(static_cast<std::int16_t>(devices.ItemData(devices.ListIndex())));
        };
        for (int i = 0; i < instrumentCount; ++i) {
            instruments.AddItem("program " + std::to_string(i));
        }
        instruments.onSelect = [this] {
            midiOut.ProgramChange(performance::kChannel, 0,
                                  static_cast<std::int16_t>(instruments.ListIndex()));
        };
        transpositionBar.onChange = [this](int v) {
            pointer.SetTransposition(static_cast<std::int16_t>(v));
        };
        devices.Select(1);
        transpositionBar.SetValue(36);
    }

    // One tick of the step timer, exactly when it falls due.
    void Tick() {
        clock.now = timer.dueAt;
        song.OnStepTimer();
    }
};

}  // namespace vornic::testing
