// The window's handlers as plain routines over the toolkit services: start-up, the device
// and instrument choices, shutdown, and the hand-off of every other event to the players.
// The Qt window only routes its events here, so all of it runs in tests with fakes.
#pragma once

#include <cstdint>
#include <string_view>

#include "midiout/midi_out.h"
#include "midiout/platform.h"
#include "performance/keyboard_player.h"
#include "performance/playing_state.h"
#include "performance/pointer_player.h"
#include "performance/song_player.h"
#include "toolkit/caption.h"
#include "toolkit/enabled_switch.h"
#include "toolkit/left_button.h"
#include "toolkit/message_box.h"
#include "toolkit/pick_list.h"
#include "toolkit/program_directory.h"
#include "toolkit/scroll_bar.h"
#include "toolkit/timer.h"
#include "ui/gesture_reports.h"

namespace vornic::ui {

// The controls of the window that the logic sets and reads.
struct WindowControls {
    toolkit::PickList& deviceList;
    toolkit::PickList& instrumentList;
    toolkit::PickList& layoutList;
    toolkit::PickList& rangeList;
    toolkit::ScrollBar& transpositionBar;  // 0..63
    toolkit::ScrollBar& velocityBar;       // 0..127
    toolkit::Caption& noteNameLabel;       // names the transposition's pitch class
    toolkit::EnabledSwitch& songButton;
    toolkit::Timer& songTimer;
};

struct WindowServices {
    midiout::Platform& platform;
    toolkit::MessageBox& messageBox;
    const toolkit::LeftButton& leftButton;
    const toolkit::ProgramDirectory& programDirectory;
    const toolkit::MonotonicClock& clock;
};

inline constexpr int kStartLayout = 2;
inline constexpr int kStartRange = 1;
inline constexpr int kStartTransposition = 36;
inline constexpr int kStartVelocity = 63;

class WindowLogic {
  public:
    WindowLogic(const WindowControls& controls, const WindowServices& services);
    WindowLogic(const WindowLogic&) = delete;
    WindowLogic& operator=(const WindowLogic&) = delete;

    // Start-up, before the window first shows, step by step: the scale table, the devices
    // listed and one opened, the layout and range lists, the instrument list and the start-up
    // instrument sent, the two bars. startDevice names the device list entry to open; empty,
    // or a name the list does not hold, opens entry 0.
    void OnLoad(std::string_view startDevice = {});
    // Closes the device once; afterwards every handler does nothing.
    void OnUnload();
    bool Unloaded() const { return unloaded_; }

    void OnDeviceChosen();
    void OnInstrumentChosen();
    void OnTranspositionChanged();
    void OnVelocityChanged();
    void OnPollTick();
    void OnSongTick();
    void OnSongButton();
    void OnMuteStripMove();
    void OnKeyReached(int keyIndex);
    void OnCharacterTyped(std::int16_t character);

    const performance::PlayingState& State() const { return state_; }
    const midiout::MidiOut& Out() const { return midiOut_; }
    const performance::PointerPlayer& Pointer() const { return pointer_; }
    const performance::SongPlayer& Song() const { return song_; }

  private:
    void LoadInstrumentList();
    void ChooseStartDevice(std::string_view name);

    WindowControls controls_;
    toolkit::MessageBox& messageBox_;
    // The port's refusals go through here; every other box goes straight to messageBox_.
    GestureReports portReports_;
    const toolkit::ProgramDirectory& programDirectory_;
    performance::PlayingState state_;
    midiout::MidiOut midiOut_;
    performance::PointerPlayer pointer_;
    performance::KeyboardPlayer keyboard_;
    performance::SongPlayer song_;
    bool unloaded_ = false;
};

}  // namespace vornic::ui
