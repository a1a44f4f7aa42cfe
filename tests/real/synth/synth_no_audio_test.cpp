// The built-in synthesizer where no sound server can be reached (ctest points PulseAudio,
// JACK and ALSA at nothing): opening fails with a text that says what was tried.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "midiout/backends/fluid_soundfont.h"
#include "midiout/backends/fluid_synth_backend.h"
#include "midiout/midi_out.h"
#include "midiout/system_platform.h"
#include "support/fake_toolkit.h"

namespace vornic::midiout {
namespace {

constexpr const char* kExpectedDetail =
    "PulseAudio refused the connection, no JACK server, no ALSA device";

TEST(SynthWithoutAudio, OpenSaysWhatWasTried) {
    FluidSynthBackend backend(kSystemSoundfontDir, SynthAudio::kSystem);
    ASSERT_EQ(backend.List(), std::vector<std::string>{kBuiltinSynthName});
    const auto outcome = backend.Open(kBuiltinSynthName);
    EXPECT_EQ(outcome.code, ErrorCode::kNoAudioOutput);
    EXPECT_EQ(outcome.device, nullptr);
    ASSERT_NE(backend.Engine(), nullptr);
    EXPECT_EQ(outcome.detail, kExpectedDetail)
        << "FluidSynth said: " << ::testing::PrintToString(backend.Engine()->AudioErrors());
    EXPECT_EQ(backend.Engine()->AudioErrors().size(), 2u)
        << "one text for PulseAudio, one for ALSA";
    EXPECT_TRUE(backend.Engine()->AudioDriver().empty());
}

// The engine made by the failed open is kept; a later open tries the drivers again.
TEST(SynthWithoutAudio, EveryOpenTriesAgain) {
    FluidSynthBackend backend(kSystemSoundfontDir, SynthAudio::kSystem);
    const auto first = backend.Open(kBuiltinSynthName);
    FluidEngine* engine = backend.Engine();
    const auto second = backend.Open(kBuiltinSynthName);
    EXPECT_EQ(second.code, ErrorCode::kNoAudioOutput);
    EXPECT_EQ(second.detail, first.detail);
    EXPECT_EQ(backend.Engine(), engine);
}

struct Port {
    SystemPlatform platform{
        std::make_unique<FluidSynthBackend>(kSystemSoundfontDir, SynthAudio::kSystem), {}};
    vornic::testing::RecordingMessageBox box;
    MidiOut out{platform, box};
};

TEST(SynthWithoutAudio, PlatformErrorTextCarriesTheDetail) {
    Port port;
    MidiHandle handle = 0;
    const MidiResult result = port.platform.Open(handle, kMapperDeviceId);
    ASSERT_EQ(result, ToResult(ErrorCode::kNoAudioOutput));
    EXPECT_EQ(handle, 0u);

    // The port's buffer: 128 bytes, at most 127 characters and the NUL.
    std::array<char, 128> buffer{};
    buffer.fill(' ');
    port.platform.ErrorText(static_cast<std::int32_t>(result), buffer);
    const std::string text(buffer.data());
    EXPECT_EQ(text, std::string("The built-in synthesizer found no audio output: ") +
                        kExpectedDetail + ".");
}

TEST(SynthWithoutAudio, PortShowsOneBoxWithTheDetail) {
    Port port;
    EXPECT_FALSE(port.out.OpenDevice(-1));
    ASSERT_EQ(port.box.shown.size(), 1u);
    EXPECT_NE(port.box.shown[0].find(kExpectedDetail), std::string::npos) << port.box.shown[0];

    // Nothing is open, so a note is refused with a box of its own, and the engine is untouched.
    port.out.NoteOn(0, 60, 100);
    ASSERT_EQ(port.box.shown.size(), 2u);
    EXPECT_NE(port.box.shown[1].find("No MIDI output device is open"), std::string::npos);
}

}  // namespace
}  // namespace vornic::midiout
