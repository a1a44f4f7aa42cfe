#include "performance/keyboard_player.h"

namespace vornic::performance {
namespace {

constexpr std::int16_t kOutside = -1;
constexpr int kLayoutWithoutBackslash = 1;
constexpr int kLayoutSwapped = 2;

}  // namespace

std::int16_t KeySlot(std::int16_t character) {
    if (character >= '1' && character <= '9') {
        return static_cast<std::int16_t>(character - '1' + 2);
    }
    switch (character) {
        case 27:  // Esc
            return 0;
        case '`':
            return 1;
        case '0':
            return 11;
        case '-':
            return 12;
        case '=':
            return 13;
        case '\\':
            return 14;
        case 8:  // Backspace
            return 15;
        case 13:  // Enter
        case '*':
            return 16;
        default:
            return kOutside;
    }
}

std::int16_t SlotInLayout(std::int16_t slot, int layout) {
    if (layout == kLayoutWithoutBackslash) {
        switch (slot) {
            case 14:
                return kOutside;
            case 15:
                return 14;
            case 16:
                return 15;
            default:
                return slot;
        }
    }
    if (layout == kLayoutSwapped) {
        if (slot == 14) {
            return 15;
        }
        if (slot == 15) {
            return 14;
        }
    }
    return slot;
}

KeyboardPlayer::KeyboardPlayer(PlayingState& state, midiout::MidiOut& midiOut,
                               const toolkit::PickList& layoutList,
                               const toolkit::PickList& rangeList,
                               const toolkit::ProgramDirectory& programDirectory,
                               toolkit::MessageBox& messageBox)
    : state_(state),
      midiOut_(midiOut),
      layoutList_(layoutList),
      rangeList_(rangeList),
      programDirectory_(programDirectory),
      messageBox_(messageBox) {}

void KeyboardPlayer::LoadScaleTable() {
    const ScaleTableRead read = ReadScaleTable(programDirectory_.Path() / kScaleTableFileName);
    scaleTable_ = read.table;
    if (!read.error.empty()) {
        messageBox_.Show(read.error);
    }
}

void KeyboardPlayer::PlayKeyboardKey(std::int16_t character) {
    const std::int16_t slot = SlotInLayout(KeySlot(character), layoutList_.ListIndex());
    std::int16_t n = 0;
    if (slot != kOutside) {
        const int entry = slot + rangeList_.ListIndex();
        // Only an unfilled range list could point outside the table; that plays nothing.
        if (entry >= 0 && entry < static_cast<int>(scaleTable_.size())) {
            n = scaleTable_[static_cast<std::size_t>(entry)];
        }
    }
    if (n == lastKeyboardKey_ && !state_.retrigger) {
        return;
    }
    // As on the pointer path: the note-off names the note this path last sent, so a moved
    // transposition cannot leave it sounding. With nothing sent since the last stop (or
    // ever), it is value 0's note under the transposition now.
    midiOut_.NoteOff(kChannel, lastKeyboardNote_.value_or(state_.transposition));
    lastKeyboardNote_.reset();
    if (n != 0) {
        const auto note = static_cast<std::int16_t>(n + state_.transposition);
        midiOut_.NoteOn(kChannel, note, state_.velocity);
        lastKeyboardNote_ = note;
    }
    lastKeyboardKey_ = n;
    state_.retrigger = false;
}

}  // namespace vornic::performance
