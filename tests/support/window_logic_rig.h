// WindowLogic over fake controls, a recording platform and a temporary program directory
// holding copies of the shipped data files.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "midiout/recording_platform.h"
#include "support/fake_toolkit.h"
#include "support/temp_dir.h"
#include "ui/window_logic.h"

namespace vornic::testing {

using ui::WindowControls;
using ui::WindowLogic;
using ui::WindowServices;

inline std::string ReadShipped(const char* name) {
    std::ifstream in(std::string(VORNIC_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window's controls as fakes, each wired to its handler as the window wires it.
class WindowLogicRig : public ::testing::Test {
  public:  // table cases reach the controls and the logic
    WindowLogicRig() {
        dir.Write("tdhao.txt", ReadShipped("tdhao.txt"));
        dir.Write("haap.txt", ReadShipped("haap.txt"));
        dir.Write("genmidi.txt", ReadShipped("genmidi.txt"));
        platform.devices = {"Port A", "Port B"};
    }

    WindowLogic& Make() {
        logic = std::make_unique<WindowLogic>(
            WindowControls{devices, instruments, layouts, ranges, transposition, velocity, noteName,
                           songButton, songTimer},
            WindowServices{platform, box, leftButton, directory, clock});
        devices.onSelect = [this] { logic->OnDeviceChosen(); };
        instruments.onSelect = [this] { logic->OnInstrumentChosen(); };
        transposition.onChange = [this](int) { logic->OnTranspositionChanged(); };
        velocity.onChange = [this](int) { logic->OnVelocityChanged(); };
        return *logic;
    }
    WindowLogic& Loaded() {
        Make().OnLoad();
        return *logic;
    }

    TempDir dir;
    midiout::RecordingPlatform platform;
    RecordingMessageBox box;
    FakeLeftButton leftButton;
    FakeProgramDirectory directory{dir.Path()};
    FakeClock clock;
    FakePickList devices, instruments, layouts, ranges;
    FakeScrollBar transposition, velocity;
    FakeCaption noteName;
    FakeSwitch songButton;
    FakeTimer songTimer{clock};
    std::unique_ptr<WindowLogic> logic;
};

}  // namespace vornic::testing
