// The built-in synthesizer with the system's soundfont, rendered by hand: bytes go in through
// the device the backend opens, and the pitch, level and timbre of what comes out are measured.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio_analysis.h"
#include "midiout/backends/fluid_soundfont.h"
#include "midiout/backends/fluid_synth_backend.h"
#include "support/temp_dir.h"

namespace vornic::midiout {
namespace {

using Bytes = std::vector<std::uint8_t>;
using vornic::testing::HarmonicProfile;
using vornic::testing::PitchByAutocorrelation;
using vornic::testing::ProfileDistance;
using vornic::testing::Rms;
using vornic::testing::WindowRms;

constexpr double kA4 = 440.0;

// A backend with no audio driver and one open device; the test renders the engine itself.
class RenderedSynth {
  public:
    RenderedSynth() : backend_(kSystemSoundfontDir, SynthAudio::kNone) { Open(); }

    void Open() {
        auto outcome = backend_.Open(kBuiltinSynthName);
        ASSERT_EQ(outcome.code, ErrorCode::kNone) << outcome.detail;
        device_ = std::move(outcome.device);
    }
    void Close() { device_.reset(); }

    ErrorCode Send(Bytes bytes) { return device_->Send(bytes); }
    void SendAll(std::initializer_list<Bytes> messages) {
        for (const auto& message : messages) {
            ASSERT_EQ(Send(message), ErrorCode::kNone) << "status " << int(message[0]);
        }
    }

    // The left channel of the next seconds of output.
    std::vector<float> Render(double seconds) {
        const auto frames = static_cast<std::size_t>(seconds * Rate());
        std::vector<float> left(frames);
        std::vector<float> right(frames);
        backend_.Engine()->Render(left, right);
        return left;
    }
    int Rate() const { return backend_.Engine()->SampleRate(); }
    FluidEngine& Engine() { return *backend_.Engine(); }

  private:
    FluidSynthBackend backend_;
    std::unique_ptr<OutputDevice> device_;
};

// What a held note sounds like once its attack is over.
struct NoteSound {
    double pitch;
    double level;
    std::vector<double> harmonics;
};

NoteSound HoldNote(RenderedSynth& synth, std::uint8_t note, double expectedHz) {
    synth.SendAll({{0x90, note, 100}});
    synth.Render(0.15);  // past the attack
    const auto sound = synth.Render(0.4);
    synth.SendAll({{0x80, note, 0}});
    return {PitchByAutocorrelation(sound, synth.Rate(), 50, 2000), Rms(sound),
            HarmonicProfile(sound, synth.Rate(), expectedHz)};
}

struct PitchCase {
    std::uint8_t program;
    std::uint8_t note;
    double hz;
    friend void PrintTo(const PitchCase& c, std::ostream* os) {
        *os << "program " << int(c.program) << ", note " << int(c.note) << ", " << c.hz << " Hz";
    }
};

class SynthPitchTest : public ::testing::TestWithParam<PitchCase> {};

TEST_P(SynthPitchTest, NoteSoundsAtItsEqualTemperedPitch) {
    const auto& param = GetParam();
    RenderedSynth synth;
    synth.SendAll({{0xB0, 0, 0}, {0xC0, param.program}});
    const NoteSound sound = HoldNote(synth, param.note, param.hz);
    EXPECT_GT(sound.level, 1e-3);
    EXPECT_NEAR(sound.pitch, param.hz, param.hz * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Notes, SynthPitchTest,
                         ::testing::Values(PitchCase{0, 69, kA4},    // piano A4
                                           PitchCase{0, 57, 220.0},  // piano A3
                                           // The piano's stretched partials pull its A5
                                           // 1.3% sharp by autocorrelation: a flute has none.
                                           PitchCase{73, 81, 880.0},
                                           PitchCase{19, 69, kA4},   // church organ
                                           PitchCase{73, 69, kA4}),  // flute
                         [](const auto& info) {
                             return "Program" + std::to_string(info.param.program) + "Note" +
                                    std::to_string(info.param.note);
                         });

TEST(SynthPitch, PitchBendMovesTheNote) {
    RenderedSynth synth;
    // Full bend up is two semitones with the default bend range.
    synth.SendAll({{0xE0, 0x7F, 0x7F}});
    const NoteSound bent = HoldNote(synth, 69, kA4 * 1.12246);
    EXPECT_NEAR(bent.pitch, kA4 * 1.12246, kA4 * 1.12246 * 0.01);
}

struct ReleaseCase {
    const char* name;
    Bytes release;
    friend void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }
};

class SynthReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

// The organ sustains while the key is held, so any fall in level comes from the release.
TEST_P(SynthReleaseTest, LevelFallsAwayAfterNoteOffButNotWhileHeld) {
    RenderedSynth synth;
    synth.SendAll({{0xC0, 19}, {0x90, 69, 100}});
    synth.Render(0.2);
    const std::size_t window = static_cast<std::size_t>(synth.Rate() / 20);  // 50 ms
    const auto held = WindowRms(synth.Render(0.5), window);
    ASSERT_GT(held.front(), 1e-3);
    EXPECT_GT(held.back(), 0.5 * held.front()) << "the held organ note should not fade";

    ASSERT_EQ(synth.Send(GetParam().release), ErrorCode::kNone);
    // The organ's release takes about a second to fall by 40 dB.
    const auto released = WindowRms(synth.Render(1.5), window);
    EXPECT_LT(released[4], 0.5 * held.back());
    EXPECT_LT(released[10], 0.1 * held.back());
    EXPECT_LT(released.back(), 0.01 * held.back());
    for (std::size_t i = 5; i < released.size(); i += 5) {
        EXPECT_LT(released[i], released[i - 5]) << "window " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SynthReleaseTest,
                         ::testing::Values(ReleaseCase{"NoteOff", {0x80, 69, 0}},
                                           ReleaseCase{"NoteOnVelocityZero", {0x90, 69, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Distances between the harmonic balance of A4 played on two programs.
double TimbreDistance(std::initializer_list<Bytes> first, std::initializer_list<Bytes> second) {
    RenderedSynth a;
    a.SendAll(first);
    RenderedSynth b;
    b.SendAll(second);
    return ProfileDistance(HoldNote(a, 69, kA4).harmonics, HoldNote(b, 69, kA4).harmonics);
}

TEST(SynthTimbre, SameProgramSoundsTheSame) {
    EXPECT_LT(TimbreDistance({{0xC0, 0}}, {{0xC0, 0}}), 0.05);
    EXPECT_LT(TimbreDistance({{0xC0, 19}}, {{0xC0, 19}}), 0.05);
}

TEST(SynthTimbre, DifferentProgramsSoundDifferent) {
    EXPECT_GT(TimbreDistance({{0xC0, 0}}, {{0xC0, 19}}), 0.3);
    EXPECT_GT(TimbreDistance({{0xC0, 0}}, {{0xC0, 73}}), 0.3);
    EXPECT_GT(TimbreDistance({{0xC0, 19}}, {{0xC0, 73}}), 0.3);
}

// Like a GM synthesizer, a bank the soundfont lacks plays the same program of bank 0.
TEST(SynthTimbre, MissingBankFallsBackToBankZero) {
    RenderedSynth synth;
    synth.SendAll({{0xB0, 0, 99}, {0xC0, 19}});
    EXPECT_EQ(synth.Engine().Program(0), 19);
    const NoteSound fallback = HoldNote(synth, 69, kA4);
    EXPECT_GT(fallback.level, 1e-3);
    EXPECT_LT(TimbreDistance({{0xB0, 0, 99}, {0xC0, 19}}, {{0xC0, 19}}), 0.05);
}

struct ResetCase {
    const char* name;
    std::vector<Bytes> beforeClose;
    friend void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }
};

class SynthReopenTest : public ::testing::TestWithParam<ResetCase> {};

// The engine lives on across close and open; a re-opened device must still start out as a
// freshly made one: silent, program 0, controllers and bend at their defaults.
TEST_P(SynthReopenTest, ReopenedDeviceSoundsLikeAFreshOne) {
    RenderedSynth fresh;
    const NoteSound reference = HoldNote(fresh, 69, kA4);

    RenderedSynth synth;
    for (const auto& message : GetParam().beforeClose) {
        ASSERT_EQ(synth.Send(message), ErrorCode::kNone);
    }
    synth.SendAll({{0x90, 69, 100}, {0x90, 72, 100}});
    synth.Render(0.1);
    synth.Close();
    // Killed voices fade within a few ms; what is left is the reverb of that fade, 40 dB
    // below the note and falling.
    EXPECT_LT(Rms(synth.Render(0.1)), 0.02 * reference.level) << "a note still sounds after close";
    EXPECT_LT(Rms(synth.Render(0.1)), 0.005 * reference.level) << "a note still sounds after close";
    EXPECT_EQ(synth.Engine().ActiveVoices(), 0);

    synth.Open();
    EXPECT_EQ(synth.Engine().Program(0), 0);
    const NoteSound after = HoldNote(synth, 69, kA4);
    EXPECT_NEAR(after.pitch, kA4, kA4 * 0.01);
    EXPECT_NEAR(after.level, reference.level, reference.level * 0.1);
    EXPECT_LT(ProfileDistance(after.harmonics, reference.harmonics), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Settings, SynthReopenTest,
                         ::testing::Values(ResetCase{"Program", {{0xB0, 0, 0}, {0xC0, 19}}},
                                           ResetCase{"Bank", {{0xB0, 0, 8}, {0xC0, 0}}},
                                           ResetCase{"Volume", {{0xB0, 7, 10}}},
                                           ResetCase{"Expression", {{0xB0, 11, 20}}},
                                           ResetCase{"PitchBend", {{0xE0, 0x00, 0x00}}},
                                           ResetCase{"Sustain", {{0xB0, 64, 127}}},
                                           ResetCase{"Pressure", {{0xD0, 127}, {0xA0, 69, 127}}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SendCase {
    const char* name;
    Bytes bytes;
    ErrorCode expected;
    friend void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }
};

class SynthSendTest : public ::testing::TestWithParam<SendCase> {};

TEST_P(SynthSendTest, AnswersEachMessage) {
    RenderedSynth synth;
    EXPECT_EQ(synth.Send(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, SynthSendTest,
    ::testing::Values(
        // FluidSynth fails these, but a player who lets go of a silent key made no mistake.
        SendCase{"NoteOffOfSilentNote", {0x80, 60, 0}, ErrorCode::kNone},
        SendCase{"NoteOnVelocityZeroOfSilentNote", {0x90, 60, 0}, ErrorCode::kNone},
        SendCase{"NoteOn", {0x90, 60, 100}, ErrorCode::kNone},
        SendCase{"PolyPressure", {0xA0, 60, 50}, ErrorCode::kNone},
        SendCase{"ControlChange", {0xB3, 7, 100}, ErrorCode::kNone},
        SendCase{"ProgramChange", {0xC0, 44}, ErrorCode::kNone},
        SendCase{"ChannelPressure", {0xD0, 90}, ErrorCode::kNone},
        SendCase{"PitchBend", {0xE0, 0, 0x40}, ErrorCode::kNone},
        SendCase{"DrumChannelNote", {0x99, 38, 100}, ErrorCode::kNone},
        SendCase{"SystemReset", {0xFF, 0, 0}, ErrorCode::kNone},
        SendCase{"DataByteAbove127", {0x90, 60, 0x80}, ErrorCode::kSendFailed},
        SendCase{"NoStatusByte", {0x3C, 60, 100}, ErrorCode::kSendFailed},
        SendCase{"TooShort", {0x90, 60}, ErrorCode::kSendFailed},
        SendCase{"Empty", {}, ErrorCode::kSendFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SynthSend, DrumChannelPlaysWhileMelodicChannelIsSilent) {
    RenderedSynth synth;
    synth.SendAll({{0x99, 38, 110}});  // snare
    EXPECT_GT(Rms(synth.Render(0.2)), 1e-3);
}

// FluidSynth gives a note only voices its renderer has run since they were last started or
// taken over: while the audio thread is held up (JACK xruns on a loaded machine) a burst of
// notes finds all 256 taken, and FluidSynth refuses the next one. A synthesizer out of voices
// drops that note, as any does; the output has not failed.
TEST(SynthSend, NotesBeyondThePolyphonyBetweenTwoRendersAreDropped) {
    RenderedSynth synth;
    constexpr int kPolyphonyInPianoNotes = 256 / 2;  // FluidR3's piano takes two voices a note
    for (int i = 0; i < kPolyphonyInPianoNotes + 20; ++i) {
        const auto note = static_cast<std::uint8_t>(36 + i % 48);
        ASSERT_EQ(synth.Send({0x90, note, 100}), ErrorCode::kNone) << "note " << i;
        ASSERT_EQ(synth.Send({0x80, note, 0}), ErrorCode::kNone) << "note " << i;
    }
    EXPECT_EQ(synth.Engine().ActiveVoices(), 256);  // the burst did fill every voice
    // Once the renderer has run, the voices are free again and a note sounds.
    synth.Render(0.01);
    synth.SendAll({{0x90, 69, 100}});
    EXPECT_GT(Rms(synth.Render(0.2)), 1e-3);
}

struct SoundfontCase {
    const char* name;
    std::vector<const char*> present;
    const char* expected;  // null: none found
    friend void PrintTo(const SoundfontCase& c, std::ostream* os) { *os << c.name; }
};

class SoundfontSearchTest : public ::testing::TestWithParam<SoundfontCase> {};

TEST_P(SoundfontSearchTest, TakesTheFirstKnownNameThatIsThere) {
    vornic::testing::TempDir dir;
    for (const char* name : GetParam().present) {
        dir.Write(name, "RIFF");
    }
    const auto found = FindGmSoundfont(dir.Path());
    if (GetParam().expected == nullptr) {
        EXPECT_FALSE(found.has_value()) << *found;
    } else {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, dir.Path() / GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SoundfontSearchTest,
    ::testing::Values(
        SoundfontCase{"Empty", {}, nullptr},
        SoundfontCase{"OtherFontsOnly", {"GeneralUser.sf2", "default-GM.sf3"}, nullptr},
        SoundfontCase{
            "AllThree", {"TimGM6mb.sf2", "FluidR3_GM.sf2", "default-GM.sf2"}, "default-GM.sf2"},
        SoundfontCase{"FluidBeforeTim", {"TimGM6mb.sf2", "FluidR3_GM.sf2"}, "FluidR3_GM.sf2"},
        SoundfontCase{"TimAlone", {"TimGM6mb.sf2"}, "TimGM6mb.sf2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundfontSearch, SkipsALinkThatLeadsNowhere) {
    vornic::testing::TempDir dir;
    std::filesystem::create_symlink(dir.Path() / "gone.sf2", dir.Path() / "default-GM.sf2");
    dir.Write("TimGM6mb.sf2", "RIFF");
    EXPECT_EQ(FindGmSoundfont(dir.Path()), dir.Path() / "TimGM6mb.sf2");
}

TEST(BuiltinSynthBackend, ListsItselfOnlyWithASoundfont) {
    vornic::testing::TempDir empty;
    FluidSynthBackend without(empty.Path(), SynthAudio::kNone);
    EXPECT_TRUE(without.List().empty());
    const auto outcome = without.Open(kBuiltinSynthName);
    EXPECT_EQ(outcome.code, ErrorCode::kNoSoundfont);
    EXPECT_EQ(outcome.device, nullptr);
    EXPECT_NE(outcome.detail.find(empty.Path().string()), std::string::npos) << outcome.detail;

    FluidSynthBackend with(kSystemSoundfontDir, SynthAudio::kNone);
    EXPECT_EQ(with.List(), std::vector<std::string>{kBuiltinSynthName});
}

TEST(BuiltinSynthBackend, UnreadableSoundfontFailsToOpen) {
    vornic::testing::TempDir dir;
    dir.Write("default-GM.sf2", "this is no soundfont");
    FluidSynthBackend backend(dir.Path(), SynthAudio::kNone);
    const auto outcome = backend.Open(kBuiltinSynthName);
    EXPECT_EQ(outcome.code, ErrorCode::kNoSoundfont);
    EXPECT_EQ(outcome.detail, "could not load default-GM.sf2");
    EXPECT_EQ(backend.Engine(), nullptr);
}

TEST(BuiltinSynthBackend, AnotherNameIsGone) {
    FluidSynthBackend backend(kSystemSoundfontDir, SynthAudio::kNone);
    const auto outcome = backend.Open("Some other synth");
    EXPECT_EQ(outcome.code, ErrorCode::kDeviceGone);
    EXPECT_EQ(outcome.device, nullptr);
}

TEST(BuiltinSynthBackend, ReopeningKeepsTheSameEngine) {
    FluidSynthBackend backend(kSystemSoundfontDir, SynthAudio::kNone);
    auto first = backend.Open(kBuiltinSynthName);
    ASSERT_EQ(first.code, ErrorCode::kNone);
    FluidEngine* engine = backend.Engine();
    first.device.reset();
    const auto second = backend.Open(kBuiltinSynthName);
    ASSERT_EQ(second.code, ErrorCode::kNone);
    EXPECT_EQ(backend.Engine(), engine);
}

}  // namespace
}  // namespace vornic::midiout
