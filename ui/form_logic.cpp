#include "ui/form_logic.h"

#include "ui/instrument_list.h"

namespace vornic::ui {

FormLogic::FormLogic(const FormControls& controls, const FormServices& services)
    : controls_(controls),
      messageBox_(services.messageBox),
      programDirectory_(services.programDirectory),
      midiOut_(services.platform, services.messageBox),
      pointer_(state_, midiOut_, services.leftButton, controls.Label2),
      keyboard_(state_, midiOut_, controls.Combo2, controls.Combo1, services.programDirectory,
                services.messageBox),
      song_(state_, pointer_,
            performance::SongControls{controls.ComDevies, controls.ComSounds, controls.HScroll1,
                                      controls.Timer2, controls.Command2},
            services.programDirectory, services.messageBox, services.clock) {}

void FormLogic::FormLoad() {
    keyboard_.LoadScaleTable();

    midiOut_.ListDevices(controls_.ComDevies);
    if (controls_.ComDevies.ListCount() > 0) {
        controls_.ComDevies.Select(0);
    } else {
        messageBox_.Show(
            "No MIDI output device was found: neither the built-in synthesizer nor a MIDI "
            "port answered. The window opens, but nothing will sound.");
    }

    for (const auto text : performance::kLayoutTexts) {
        controls_.Combo2.AddItem(text);
    }
    controls_.Combo2.Select(kStartLayout);
    for (const auto text : performance::kRangeTexts) {
        controls_.Combo1.AddItem(text);
    }
    controls_.Combo1.Select(kStartRange);

    LoadInstrumentList();

    controls_.HScroll1.SetValue(kStartTransposition);
    controls_.HScroll2.SetValue(kStartVelocity);
}

void FormLogic::LoadInstrumentList() {
    const InstrumentListRead read =
        ReadInstrumentList(programDirectory_.Path() / kInstrumentFileName);
    for (const auto& name : read.names) {
        controls_.ComSounds.AddItem(name);
    }
    if (!read.error.empty()) {
        messageBox_.Show(read.error);
    }
    if (controls_.ComSounds.ListCount() > kStartInstrument) {
        controls_.ComSounds.Select(kStartInstrument);
    }
}

void FormLogic::FormUnload() {
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    // A song that is playing stops here: its timer must not tick into a closed device.
    controls_.Timer2.Stop();
    midiOut_.CloseDevice();
}

void FormLogic::ComDeviesClick() {
    const int index = controls_.ComDevies.ListIndex();
    if (unloaded_ || index < 0) {
        return;
    }
    midiOut_.OpenDevice(static_cast<std::int16_t>(controls_.ComDevies.ItemData(index)));
}

void FormLogic::ComSoundsClick() {
    const int index = controls_.ComSounds.ListIndex();
    // With no device at all every send would only add a box to the one start-up already
    // showed; the list holds no entry past program 127 (see ReadInstrumentList).
    if (unloaded_ || index < 0 || index >= kMaxInstruments ||
        controls_.ComDevies.ListCount() == 0) {
        return;
    }
    midiOut_.ProgramChange(performance::kChannel, 0, static_cast<std::int16_t>(index));
}

void FormLogic::HScroll1Change() {
    if (!unloaded_) {
        pointer_.SetTransposition(static_cast<std::int16_t>(controls_.HScroll1.Value()));
    }
}

void FormLogic::HScroll2Change() {
    if (!unloaded_) {
        pointer_.SetVelocity(static_cast<std::int16_t>(controls_.HScroll2.Value()));
    }
}

void FormLogic::Timer1Timer() {
    if (!unloaded_) {
        pointer_.PollLeftButton();
    }
}

void FormLogic::Timer2Timer() {
    if (!unloaded_) {
        song_.OnStepTimer();
    }
}

void FormLogic::Command2Click() {
    if (!unloaded_) {
        song_.StartSong();
    }
}

void FormLogic::Label1MouseMove() {
    if (!unloaded_) {
        pointer_.MuteAll();
    }
}

void FormLogic::Picture1DragOver(int keyIndex) {
    if (!unloaded_ && keyIndex >= 0 && keyIndex < performance::kKeyCount) {
        pointer_.PlayPointerKey(static_cast<std::int16_t>(keyIndex));
    }
}

void FormLogic::FormKeyPress(std::int16_t character) {
    if (!unloaded_) {
        keyboard_.PlayKeyboardKey(character);
    }
}

}  // namespace vornic::ui
