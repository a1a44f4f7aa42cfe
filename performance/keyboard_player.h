// The computer-keyboard path: 17 characters of the top row play consecutive scale steps,
// under the layout chosen in one list and the range chosen in another.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "midiout/midi_out.h"
#include "performance/playing_state.h"
#include "performance/scale_table.h"
#include "toolkit/message_box.h"
#include "toolkit/pick_list.h"
#include "toolkit/program_directory.h"

namespace vornic::performance {

// The items of the layout list, in list order.
inline constexpr std::array<std::string_view, 3> kLayoutTexts = {
    "   E ~ 1 2 3 4 5 6 7 8 9 0 - + \\ B E",
    "   E ~ 1 2 3 4 5 6 7 8 9 0 - + B E",
    "   E ~ 1 2 3 4 5 6 7 8 9 0 - + B \\ E",
};

// The items of the range list, in list order.
inline constexpr std::array<std::string_view, 6> kRangeTexts = {
    "             低音都1～高音咪3", "             低音锐2～高音发4",
    "             低音咪3～高音搜5", "             低音发4～高音啦6",
    "             低音搜5～高音西7", "             低音啦6～特高都1",
};

// The position 0..16 of a character in the row, or -1 outside it.
std::int16_t KeySlot(std::int16_t character);
// The slot after the layout's rearrangement of the row's right end.
std::int16_t SlotInLayout(std::int16_t slot, int layout);

class KeyboardPlayer {
  public:
    KeyboardPlayer(PlayingState& state, midiout::MidiOut& midiOut,
                   const toolkit::PickList& layoutList, const toolkit::PickList& rangeList,
                   const toolkit::ProgramDirectory& programDirectory,
                   toolkit::MessageBox& messageBox);
    KeyboardPlayer(const KeyboardPlayer&) = delete;
    KeyboardPlayer& operator=(const KeyboardPlayer&) = delete;

    // Reads tdhao.txt beside the executable; a bad file is reported once and leaves the
    // whole table 0, so the keyboard path stays silent.
    void LoadScaleTable();
    void PlayKeyboardKey(std::int16_t character);

    const ScaleTable& Table() const { return scaleTable_; }
    std::int16_t LastKeyboardKey() const { return lastKeyboardKey_; }

  private:
    PlayingState& state_;
    midiout::MidiOut& midiOut_;
    const toolkit::PickList& layoutList_;
    const toolkit::PickList& rangeList_;
    const toolkit::ProgramDirectory& programDirectory_;
    toolkit::MessageBox& messageBox_;
    ScaleTable scaleTable_{};
    std::int16_t lastKeyboardKey_ = 0;
    // The note number of the last note-on this path sent (its table value plus the
    // transposition of that moment); none after a stop and before the first note.
    std::optional<std::int16_t> lastKeyboardNote_;
};

}  // namespace vornic::performance
