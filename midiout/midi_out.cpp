#include "midiout/midi_out.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "midiout/short_message.h"

namespace vornic::midiout {
namespace {

constexpr std::int16_t kNoteOn = 0x90;
constexpr std::int16_t kNoteOff = 0x80;
constexpr std::int16_t kControlChange = 0xB0;
constexpr std::int16_t kProgramChange = 0xC0;
constexpr std::int16_t kBankSelectMsb = 0;
constexpr std::int16_t kRpnMsb = 101;
constexpr std::int16_t kRpnLsb = 100;
constexpr std::int16_t kDataEntryMsb = 6;
constexpr std::int16_t kDataEntryLsb = 38;

// The platform's codes are small positive numbers; narrowing keeps every one of them.
std::int16_t Narrow(MidiResult result) {
    return static_cast<std::int16_t>(result);
}

std::uint32_t WidenDeviceId(std::int16_t deviceId) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(deviceId));
}

std::string OutOfRangeText(std::int16_t status, std::int16_t data1, std::int16_t data2) {
    char text[160];
    if (!IsStatusByte(status)) {
        std::snprintf(text, sizeof text,
                      "MIDI message not sent: status byte %d is outside 128..255.", status);
    } else {
        const bool first = !IsDataByte(data1);
        std::snprintf(text, sizeof text,
                      "MIDI message 0x%02X not sent: its %s data byte, %d, is outside 0..127.",
                      status, first ? "first" : "second", first ? data1 : data2);
    }
    return text;
}

}  // namespace

MidiOut::MidiOut(Platform& platform, toolkit::MessageBox& messageBox)
    : platform_(platform), messageBox_(messageBox) {}

bool MidiOut::ListDevices(toolkit::PickList& list) {
    list.Clear();
    bool found = false;
    DeviceCaps caps;
    mapperAnswer_ = platform_.GetDeviceCaps(kMapperDeviceId, caps);
    if (mapperAnswer_ == 0) {
        list.AddItem(caps.name);
        list.SetItemData(list.NewIndex(), -1);
        found = true;
    }
    const std::int16_t count = platform_.DeviceCount();
    for (std::int16_t id = 0; id < count; ++id) {
        caps = {};
        if (platform_.GetDeviceCaps(WidenDeviceId(id), caps) != 0) {
            continue;  // a device that does not answer is left out without a box
        }
        list.AddItem(caps.name);
        list.SetItemData(list.NewIndex(), id);
        found = true;
    }
    return found;
}

std::string MidiOut::MapperFailure() {
    if (mapperAnswer_ == 0) {
        return {};
    }
    // Longer than a box's usual text: a reason may carry a file's path.
    std::array<char, 512> buffer{};
    platform_.ErrorText(static_cast<std::int32_t>(mapperAnswer_), buffer);
    return std::string(buffer.begin(), std::find(buffer.begin(), buffer.end(), '\0'));
}

bool MidiOut::OpenDevice(std::int16_t deviceId) {
    CloseDevice();
    const std::int16_t result = Narrow(platform_.Open(handle_, WidenDeviceId(deviceId)));
    if (result != 0) {
        ShowMidiError(result);
    }
    return handle_ != 0;
}

void MidiOut::CloseDevice() {
    if (handle_ == 0) {
        return;
    }
    const std::int16_t result = Narrow(platform_.Close(handle_));
    if (result != 0) {
        ShowMidiError(result);
    }
    // Forgotten even after a refused close: the handle is of no further use to us.
    handle_ = 0;
}

void MidiOut::NoteOn(std::int16_t channel, std::int16_t note, std::int16_t velocity) {
    SendChannelMessage(kNoteOn, channel, note, velocity);
}

void MidiOut::NoteOff(std::int16_t channel, std::int16_t note) {
    SendChannelMessage(kNoteOff, channel, note, 0);
}

void MidiOut::ControlChange(std::int16_t channel, std::int16_t controller, std::int16_t value) {
    SendChannelMessage(kControlChange, channel, controller, value);
}

void MidiOut::ProgramChange(std::int16_t channel, std::int16_t bank, std::int16_t program) {
    ControlChange(channel, kBankSelectMsb, bank);
    SendChannelMessage(kProgramChange, channel, program, 0);
}

void MidiOut::SendChannelMessage(std::int16_t kind, std::int16_t channel, std::int16_t data1,
                                 std::int16_t data2) {
    // A channel past 15 would turn the status into another kind of message.
    if (channel < 0 || channel > 15) {
        messageBox_.Show("MIDI message not sent: channel " + std::to_string(channel) +
                         " is outside 0..15.");
        return;
    }
    SendShortMsg(static_cast<std::int16_t>(kind + channel), data1, data2);
}

void MidiOut::SetRpn(std::int16_t status, std::int16_t parameterMsb, std::int16_t parameterLsb,
                     std::int16_t valueMsb, std::int16_t valueLsb) {
    SendShortMsg(status, kRpnMsb, parameterMsb);
    SendShortMsg(status, kRpnLsb, parameterLsb);
    SendShortMsg(status, kDataEntryMsb, valueMsb);
    SendShortMsg(status, kDataEntryLsb, valueLsb);
}

void MidiOut::SendShortMsg(std::int16_t status, std::int16_t data1, std::int16_t data2) {
    // Packing an out-of-range byte would run it into its neighbours and send a different,
    // well-formed message; refuse it instead and say so the way every refusal is said.
    if (!IsStatusByte(status) || !IsDataByte(data1) || !IsDataByte(data2)) {
        messageBox_.Show(OutOfRangeText(status, data1, data2));
        return;
    }
    const std::uint32_t message =
        PackShortMessage(static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                         static_cast<std::uint8_t>(data2));
    const std::int16_t result = Narrow(platform_.Send(handle_, message));
    if (result != 0) {
        ShowMidiError(result);
    }
}

void MidiOut::ShowMidiError(std::int16_t code) {
    std::array<char, 128> buffer;
    buffer.fill(' ');
    platform_.ErrorText(static_cast<std::int32_t>(code), buffer);
    // The box shows the text up to its first NUL; a platform that wrote nothing leaves blanks.
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    messageBox_.Show(
        std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.begin())));
}

}  // namespace vornic::midiout
