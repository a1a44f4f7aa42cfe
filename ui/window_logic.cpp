#include "ui/window_logic.h"

#include <string>

#include "ui/instrument_list.h"

namespace vornic::ui {

WindowLogic::WindowLogic(const WindowControls& controls, const WindowServices& services)
    : controls_(controls),
      messageBox_(services.messageBox),
      portReports_(services.messageBox),
      programDirectory_(services.programDirectory),
      midiOut_(services.platform, portReports_),
      pointer_(state_, midiOut_, services.leftButton, controls.noteNameLabel),
      keyboard_(state_, midiOut_, controls.layoutList, controls.rangeList,
                services.programDirectory, services.messageBox),
      song_(state_, pointer_,
            performance::SongControls{controls.deviceList, controls.instrumentList,
                                      controls.transpositionBar, controls.songTimer,
                                      controls.songButton},
            services.programDirectory, services.messageBox, services.clock) {}

void WindowLogic::OnLoad(std::string_view startDevice) {
    // The whole of start-up is one gesture: with no device at all it says so once.
    const GestureReports::Gesture gesture(portReports_);
    keyboard_.LoadScaleTable();
    midiOut_.ListDevices(controls_.deviceList);
    if (controls_.deviceList.ListCount() > 0) {
        ChooseStartDevice(startDevice);
    } else {
        std::string text =
            "No MIDI output device was found: neither the built-in synthesizer nor a MIDI "
            "port answered. The window opens, but nothing will sound.";
        const std::string why = midiOut_.MapperFailure();
        if (!why.empty()) {
            text += "\n\n" + why;  // the texts of the synthesizer's refusals name it
        }
        messageBox_.Show(text);
        portReports_.SilenceForGood();
    }
    for (const auto text : performance::kLayoutTexts) {
        controls_.layoutList.AddItem(text);
    }
    controls_.layoutList.Select(kStartLayout);
    for (const auto text : performance::kRangeTexts) {
        controls_.rangeList.AddItem(text);
    }
    controls_.rangeList.Select(kStartRange);
    LoadInstrumentList();
    controls_.transpositionBar.SetValue(kStartTransposition);
    controls_.velocityBar.SetValue(kStartVelocity);
}

void WindowLogic::ChooseStartDevice(std::string_view name) {
    int chosen = 0;
    if (!name.empty()) {
        const int count = controls_.deviceList.ListCount();
        while (chosen < count && controls_.deviceList.ItemText(chosen) != name) {
            ++chosen;
        }
        if (chosen == count) {
            chosen = 0;
            messageBox_.Show("No output device is named \"" + std::string(name) +
                             "\". The first device, \"" + controls_.deviceList.ItemText(0) +
                             "\", is opened instead.");
        }
    }
    controls_.deviceList.Select(chosen);
}

void WindowLogic::LoadInstrumentList() {
    const InstrumentListRead read =
        ReadInstrumentList(programDirectory_.Path() / kInstrumentFileName);
    for (const auto& name : read.names) {
        controls_.instrumentList.AddItem(name);
    }
    if (!read.error.empty()) {
        messageBox_.Show(read.error);
    }
    if (controls_.instrumentList.ListCount() > kStartInstrument) {
        controls_.instrumentList.Select(kStartInstrument);
    }
}

void WindowLogic::OnUnload() {
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    // A song that is playing stops here: its timer must not tick into a closed device.
    controls_.songTimer.Stop();
    midiOut_.CloseDevice();
}

void WindowLogic::OnDeviceChosen() {
    const GestureReports::Gesture gesture(portReports_);
    const int index = controls_.deviceList.ListIndex();
    if (unloaded_ || index < 0) {
        return;
    }
    midiOut_.OpenDevice(static_cast<std::int16_t>(controls_.deviceList.ItemData(index)));
}

void WindowLogic::OnInstrumentChosen() {
    const GestureReports::Gesture gesture(portReports_);
    const int index = controls_.instrumentList.ListIndex();
    // With no device at all every send would only add a box to the one start-up already
    // showed; the list holds no entry past program 127 (see ReadInstrumentList).
    if (unloaded_ || index < 0 || index >= kMaxInstruments ||
        controls_.deviceList.ListCount() == 0) {
        return;
    }
    midiOut_.ProgramChange(performance::kChannel, 0, static_cast<std::int16_t>(index));
}

void WindowLogic::OnTranspositionChanged() {
    const GestureReports::Gesture gesture(portReports_);
    if (!unloaded_) {
        pointer_.SetTransposition(static_cast<std::int16_t>(controls_.transpositionBar.Value()));
    }
}

void WindowLogic::OnVelocityChanged() {
    const GestureReports::Gesture gesture(portReports_);
    if (!unloaded_) {
        pointer_.SetVelocity(static_cast<std::int16_t>(controls_.velocityBar.Value()));
    }
}

void WindowLogic::OnPollTick() {
    const GestureReports::Gesture gesture(portReports_);
    if (!unloaded_) {
        pointer_.PollLeftButton();
    }
}

void WindowLogic::OnSongTick() {
    const GestureReports::Gesture gesture(portReports_);
    if (!unloaded_) {
        song_.OnStepTimer();
    }
}

void WindowLogic::OnSongButton() {
    const GestureReports::Gesture gesture(portReports_);
    if (!unloaded_) {
        song_.StartSong();
    }
}

void WindowLogic::OnMuteStripMove() {
    const GestureReports::Gesture gesture(portReports_);
    if (!unloaded_) {
        pointer_.MuteAll();
    }
}

void WindowLogic::OnKeyReached(int keyIndex) {
    const GestureReports::Gesture gesture(portReports_);
    if (!unloaded_ && keyIndex >= 0 && keyIndex < performance::kKeyCount) {
        pointer_.PlayPointerKey(static_cast<std::int16_t>(keyIndex));
    }
}

void WindowLogic::OnCharacterTyped(std::int16_t character) {
    const GestureReports::Gesture gesture(portReports_);
    if (!unloaded_) {
        keyboard_.PlayKeyboardKey(character);
    }
}

}  // namespace vornic::ui
