// The one MIDI output port of the program: lists, opens and closes the output device,
// composes and sends every channel message, and shows each refused open, close or send
// in the message box, after which the caller goes on.
#pragma once

#include <cstdint>
#include <string>

#include "midiout/platform.h"
#include "toolkit/message_box.h"
#include "toolkit/pick_list.h"

namespace vornic::midiout {

class MidiOut {
  public:
    MidiOut(Platform& platform, toolkit::MessageBox& messageBox);
    MidiOut(const MidiOut&) = delete;
    MidiOut& operator=(const MidiOut&) = delete;

    // Fills list with the mapper (when it answers) and then every device that answers,
    // each entry carrying its device id. True when any entry was added.
    bool ListDevices(toolkit::PickList& list);
    // Why the mapper did not answer at the last listing, in the platform's words; empty
    // when it answered or the platform has no text for its answer.
    std::string MapperFailure();
    // Closes any open device first. True when a device is open afterwards.
    bool OpenDevice(std::int16_t deviceId);
    void CloseDevice();

    void NoteOn(std::int16_t channel, std::int16_t note, std::int16_t velocity);
    void NoteOff(std::int16_t channel, std::int16_t note);
    void ControlChange(std::int16_t channel, std::int16_t controller, std::int16_t value);
    // Bank select (controller 0), then the program change; both always go out.
    void ProgramChange(std::int16_t channel, std::int16_t bank, std::int16_t program);
    void SetRpn(std::int16_t status, std::int16_t parameterMsb, std::int16_t parameterLsb,
                std::int16_t valueMsb, std::int16_t valueLsb);
    // A message with a byte out of range is not sent: the box says which byte and why.
    void SendShortMsg(std::int16_t status, std::int16_t data1, std::int16_t data2);
    void ShowMidiError(std::int16_t code);

    MidiHandle Handle() const { return handle_; }
    bool IsOpen() const { return handle_ != 0; }

  private:
    void SendChannelMessage(std::int16_t kind, std::int16_t channel, std::int16_t data1,
                            std::int16_t data2);

    Platform& platform_;
    toolkit::MessageBox& messageBox_;
    MidiHandle handle_ = 0;
    MidiResult mapperAnswer_ = 0;
};

}  // namespace vornic::midiout
