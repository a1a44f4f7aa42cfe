// The window's handlers as plain routines over the toolkit services: start-up, the device
// and instrument choices, shutdown, and the hand-off of every other event to the players.
// The Qt window only routes its events here, so all of it runs in tests with fakes.
#pragma once

#include <cstdint>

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

namespace vornic::ui {

// The controls of the window that the logic sets and reads, by their names.
struct FormControls {
    toolkit::PickList& ComDevies;      // output devices
    toolkit::PickList& ComSounds;      // instruments
    toolkit::PickList& Combo2;         // keyboard layout
    toolkit::PickList& Combo1;         // keyboard range
    toolkit::ScrollBar& HScroll1;      // transposition, 0..63
    toolkit::ScrollBar& HScroll2;      // velocity, 0..127
    toolkit::Caption& Label2;          // the transposition's note name
    toolkit::EnabledSwitch& Command2;  // the song button
    toolkit::Timer& Timer2;            // the song's step timer
};

struct FormServices {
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

class FormLogic {
  public:
    FormLogic(const FormControls& controls, const FormServices& services);
    FormLogic(const FormLogic&) = delete;
    FormLogic& operator=(const FormLogic&) = delete;

    // Start-up, before the window first shows.
    void FormLoad();
    // Closes the device once; afterwards every handler does nothing.
    void FormUnload();
    bool Unloaded() const { return unloaded_; }

    void ComDeviesClick();
    void ComSoundsClick();
    void HScroll1Change();
    void HScroll2Change();
    void Timer1Timer();
    void Timer2Timer();
    void Command2Click();
    void Label1MouseMove();
    void Picture1DragOver(int keyIndex);
    void FormKeyPress(std::int16_t character);

    const performance::PlayingState& State() const { return state_; }
    const midiout::MidiOut& Out() const { return midiOut_; }
    const performance::PointerPlayer& Pointer() const { return pointer_; }
    const performance::SongPlayer& Song() const { return song_; }

  private:
    void LoadInstrumentList();

    FormControls controls_;
    toolkit::MessageBox& messageBox_;
    const toolkit::ProgramDirectory& programDirectory_;
    performance::PlayingState state_;
    midiout::MidiOut midiOut_;
    performance::PointerPlayer pointer_;
    performance::KeyboardPlayer keyboard_;
    performance::SongPlayer song_;
    bool unloaded_ = false;
};

}  // namespace vornic::ui
