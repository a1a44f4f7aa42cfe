#include "midiout/backends/fluid_engine.h"

#include <fluidsynth.h>

#include <algorithm>
#include <bitset>

#include "midiout/backends/fluid_audio_output.h"
#include "midiout/backends/fluid_handles.h"
#include "midiout/backends/fluid_log.h"
#include "midiout/short_message.h"

namespace vornic::midiout {

// Declared in the order of building; members are freed in reverse: the audio output (which
// renders from the synth), synth, settings, and the log capture last, after every FluidSynth
// thread of ours has ended.
struct FluidEngine::Parts {
    FluidLogCapture log;
    FluidSettingsPtr settings;
    FluidSynthPtr synth;
    AudioBufferPolicy growth;
    std::unique_ptr<SynthAudioOutput> output;
    std::string driverName;
    std::vector<std::string> audioErrors;
    // The channels that have an instrument; see ChooseFirstInstrument.
    std::bitset<16> instrumentChosen;
};

namespace {

ErrorCode Checked(int fluidResult) {
    return fluidResult == FLUID_OK ? ErrorCode::kNone : ErrorCode::kSendFailed;
}

std::string LastOf(std::vector<std::string> texts, std::string fallback) {
    return texts.empty() ? std::move(fallback) : std::move(texts.back());
}

bool Configure(fluid_settings_t* settings, const FluidEngineSettings& wanted) {
    return fluid_settings_setnum(settings, "synth.sample-rate", wanted.sampleRate) == FLUID_OK &&
           fluid_settings_setint(settings, "synth.dynamic-sample-loading",
                                 wanted.dynamicSampleLoading ? 1 : 0) == FLUID_OK &&
           fluid_settings_setint(settings, "audio.period-size", wanted.periodSize) == FLUID_OK &&
           fluid_settings_setint(settings, "audio.periods", wanted.periods) == FLUID_OK &&
           // A JACK client nobody connects is never heard.
           fluid_settings_setint(settings, "audio.jack.autoconnect", 1) == FLUID_OK &&
           fluid_settings_setstr(settings, "audio.jack.id", "vornic") == FLUID_OK;
}

}  // namespace

FluidEngine::FluidEngine(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

FluidEngine::~FluidEngine() = default;

FluidEngine::Outcome FluidEngine::Create(const std::filesystem::path& soundfont,
                                         const FluidEngineSettings& wanted) {
    auto parts = std::make_unique<Parts>();
    parts->growth = wanted.growth;
    parts->settings.reset(new_fluid_settings());
    if (!parts->settings || !Configure(parts->settings.get(), wanted)) {
        return {nullptr, ErrorCode::kSynthFailed,
                LastOf(parts->log.Take(), "FluidSynth refused its settings")};
    }
    parts->synth.reset(new_fluid_synth(parts->settings.get()));
    if (!parts->synth) {
        return {nullptr, ErrorCode::kSynthFailed,
                LastOf(parts->log.Take(), "FluidSynth made no synthesizer")};
    }
    // Loaded without an instrument on each channel: choosing one reads its samples, and the
    // defaults for all sixteen (the piano, the drums) took half the soundfont's loading time
    // while the program only ever plays the instrument start-up chooses. A channel played
    // before it was given one gets its default then (ChooseFirstInstrument).
    if (fluid_synth_sfload(parts->synth.get(), soundfont.c_str(), 0) == FLUID_FAILED) {
        parts->log.Take();
        return {nullptr, ErrorCode::kNoSoundfont,
                "could not load " + soundfont.filename().string()};
    }
    return {std::unique_ptr<FluidEngine>(new FluidEngine(std::move(parts))), ErrorCode::kNone, {}};
}

ErrorCode FluidEngine::StartAudio(std::string& detail) {
    if (parts_->output && !parts_->output->Lost()) {
        return ErrorCode::kNone;
    }
    // An output whose server went away would play to nobody: the next one that works here
    // takes its place, or the user hears why none does.
    parts_->output.reset();
    parts_->driverName.clear();
    auto start =
        StartAudioOutput(parts_->settings.get(), parts_->synth.get(), parts_->log, parts_->growth);
    parts_->audioErrors = std::move(start.messages);
    if (!start.output) {
        detail = std::move(start.detail);
        return ErrorCode::kNoAudioOutput;
    }
    parts_->output = std::move(start.output);
    parts_->driverName = std::move(start.driverName);
    return ErrorCode::kNone;
}

std::string_view FluidEngine::AudioDriver() const {
    return parts_->driverName;
}

const std::vector<std::string>& FluidEngine::AudioErrors() const {
    return parts_->audioErrors;
}

ErrorCode FluidEngine::Send(std::span<const std::uint8_t> bytes) {
    const ErrorCode code = Dispatch(bytes);
    if (code == ErrorCode::kNone && parts_->output) {
        parts_->output->OnMessage();
    }
    return code;
}

ErrorCode FluidEngine::Dispatch(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || !IsStatusByte(bytes[0])) {
        return ErrorCode::kSendFailed;
    }
    const int status = bytes[0];
    fluid_synth_t* synth = parts_->synth.get();
    if (status >= 0xF0) {
        // A synthesizer has no use for system messages; the reset is the one it honours.
        if (status == 0xFF) {
            parts_->instrumentChosen.set();
            return Checked(fluid_synth_system_reset(synth));
        }
        return ErrorCode::kNone;
    }
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    const std::size_t length = ShortMessageLength(bytes[0]);
    if (bytes.size() < length ||
        !std::all_of(bytes.begin() + 1, bytes.begin() + static_cast<std::ptrdiff_t>(length),
                     [](std::uint8_t byte) { return IsDataByte(byte); })) {
        return ErrorCode::kSendFailed;
    }
    const int data1 = bytes[1];
    const int data2 = length == 3 ? bytes[2] : 0;
    switch (kind) {
        case 0x80:
            // FluidSynth fails a note-off for a note that is not sounding; for the player
            // that is no failure (a mute strip sends one for every key).
            fluid_synth_noteoff(synth, channel, data1);
            return ErrorCode::kNone;
        case 0x90:
            if (data2 == 0) {
                fluid_synth_noteoff(synth, channel, data1);
                return ErrorCode::kNone;
            }
            if (fluid_synth_noteon(synth, channel, data1, data2) == FLUID_OK ||
                (ChooseFirstInstrument(channel) &&
                 fluid_synth_noteon(synth, channel, data1, data2) == FLUID_OK)) {
                return ErrorCode::kNone;
            }
            // FluidSynth gives a note only voices its renderer has run since they were last
            // started or taken over; while the audio thread is held up (JACK xruns on a
            // loaded machine) a burst of notes finds all of them taken. A synthesizer out of
            // voices drops the note, as any does: the output has not failed, and a box would
            // stop the player in the middle of a song. A channel without an instrument has.
            return fluid_synth_get_active_voice_count(synth) >= fluid_synth_get_polyphony(synth)
                       ? ErrorCode::kNone
                       : ErrorCode::kSendFailed;
        case 0xA0:
            return Checked(fluid_synth_key_pressure(synth, channel, data1, data2));
        case 0xB0:
            return Checked(fluid_synth_cc(synth, channel, data1, data2));
        case 0xC0:
            // A preset the soundfont lacks falls back to bank 0, then to the piano.
            parts_->instrumentChosen.set(static_cast<std::size_t>(channel));
            return Checked(fluid_synth_program_change(synth, channel, data1));
        case 0xD0:
            return Checked(fluid_synth_channel_pressure(synth, channel, data1));
        default:  // 0xE0
            return Checked(fluid_synth_pitch_bend(synth, channel, data1 | data2 << 7));
    }
}

bool FluidEngine::ChooseFirstInstrument(int channel) {
    const auto index = static_cast<std::size_t>(channel);
    if (parts_->instrumentChosen.test(index)) {
        return false;
    }
    parts_->instrumentChosen.set(index);
    // What a reset would have chosen: the channel's program (the first), in the drums' bank
    // on the drum channel.
    return fluid_synth_program_change(parts_->synth.get(), channel,
                                      std::max(Program(channel), 0)) == FLUID_OK;
}

void FluidEngine::Reset() {
    // In this order: FluidSynth's reset only releases the sounding voices (an organ rings on
    // for half a second), and undoes an all-sounds-off sent before it.
    parts_->instrumentChosen.set();
    fluid_synth_system_reset(parts_->synth.get());
    fluid_synth_all_sounds_off(parts_->synth.get(), -1);
}

void FluidEngine::Render(std::span<float> left, std::span<float> right) {
    const auto frames = static_cast<int>(std::min(left.size(), right.size()));
    fluid_synth_write_float(parts_->synth.get(), frames, left.data(), 0, 1, right.data(), 0, 1);
}

int FluidEngine::SampleRate() const {
    double rate = 0;
    fluid_settings_getnum(parts_->settings.get(), "synth.sample-rate", &rate);
    return static_cast<int>(rate);
}

int FluidEngine::ActiveVoices() const {
    return fluid_synth_get_active_voice_count(parts_->synth.get());
}

int FluidEngine::Program(int channel) const {
    int soundfont = 0;
    int bank = 0;
    int program = -1;
    if (fluid_synth_get_program(parts_->synth.get(), channel, &soundfont, &bank, &program) !=
        FLUID_OK) {
        return -1;
    }
    return program;
}

}  // namespace vornic::midiout
