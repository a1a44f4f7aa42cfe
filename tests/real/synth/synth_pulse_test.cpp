// The built-in synthesizer heard for real: run by scripts/with-pulse.sh, it plays into a
// private PulseAudio server's null sink, which the tests record from its monitor and ask about
// the stream with pactl.
#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio_analysis.h"
#include "midiout/backends/fluid_soundfont.h"
#include "midiout/backends/fluid_synth_backend.h"
#include "sink_monitor.h"

namespace vornic::midiout {
namespace {

using vornic::testing::AwaitStreamCorked;
using vornic::testing::PitchByAutocorrelation;
using vornic::testing::RecordSink;
using vornic::testing::Rms;
using vornic::testing::SinkRecording;
using vornic::testing::StreamBufferLatencyUs;
using vornic::testing::WindowRms;

constexpr int kRate = vornic::testing::kSinkRate;
// How long the server may take to show a change; the waits end as soon as it does.
constexpr std::chrono::seconds kServerLimit{10};

struct Scheduling {
    int policy = -1;
    int priority = -1;
    bool operator==(const Scheduling&) const = default;
};

std::string ThreadName(const std::filesystem::path& task) {
    std::ifstream comm(task / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// How each thread of this process named `name` is scheduled.
std::vector<Scheduling> SchedulingOf(const std::string& name) {
    std::vector<Scheduling> found;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string id = task.path().filename().string();
        pid_t thread = 0;
        std::from_chars(id.data(), id.data() + id.size(), thread);
        sched_param param{};
        if (thread > 0 && ThreadName(task.path()) == name && sched_getparam(thread, &param) == 0) {
            found.push_back({sched_getscheduler(thread), param.sched_priority});
        }
    }
    return found;
}

// Whether this process may put a thread under SCHED_FIFO (as root may, in CI).
bool RealtimeAllowed() {
    bool allowed = false;
    std::thread probe([&allowed] {
        sched_param param{};
        param.sched_priority = 1;
        allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return allowed;
}

// The priority FluidSynth gives its own audio threads, which the synthesizer's stream takes.
int FluidRealtimePriority() {
    std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings(
        new_fluid_settings(), &delete_fluid_settings);
    int priority = 0;
    fluid_settings_getint(settings.get(), "audio.realtime-prio", &priority);
    return priority;
}

// Where the recorded sound first rises above the silence, at or after `from`; the size when
// it never does.
std::size_t Onset(const std::vector<float>& samples, std::size_t from) {
    const auto at = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end(),
                                 [](float sample) { return std::fabs(sample) > 1e-4f; });
    return static_cast<std::size_t>(at - samples.begin());
}

class SynthOverPulse : public ::testing::Test {
  protected:
    void SetUp() override {
        auto outcome = backend_.Open(kBuiltinSynthName);
        ASSERT_EQ(outcome.code, ErrorCode::kNone) << outcome.detail;
        device_ = std::move(outcome.device);
    }
    void Send(std::vector<std::uint8_t> bytes) {
        ASSERT_EQ(device_->Send(bytes), ErrorCode::kNone);
    }

    FluidSynthBackend backend_{kSystemSoundfontDir, SynthAudio::kSystem};
    std::unique_ptr<OutputDevice> device_;
};

TEST_F(SynthOverPulse, OpensOnPulseAudio) {
    EXPECT_EQ(backend_.Engine()->AudioDriver(), "pulseaudio");
}

// The stream is rendered on its own thread ("synth-audio"); on a busy machine a buffer of a
// few milliseconds tears unless that thread runs at real-time priority, as FluidSynth's own
// audio threads do where the system allows it (as under root in CI).
TEST_F(SynthOverPulse, RendererRunsAtRealTimePriorityWhereAllowed) {
    const std::vector<Scheduling> renderer = SchedulingOf("synth-audio");
    ASSERT_EQ(renderer.size(), 1u);
    const Scheduling expected = RealtimeAllowed() ? Scheduling{SCHED_FIFO, FluidRealtimePriority()}
                                                  : Scheduling{SCHED_OTHER, 0};
    EXPECT_EQ(renderer.front(), expected)
        << "policy " << renderer.front().policy << " priority " << renderer.front().priority;
}

TEST_F(SynthOverPulse, RecordedNoteHasItsPitch) {
    Send({0xC0, 19});  // an organ holds its level for as long as the recording takes
    Send({0x90, 69, 110});
    // A null sink left without streams renders up to 2 s ahead, and takes a new stream only
    // after that: the note may come that late.
    const auto recorded = RecordSink(3.0);
    Send({0x80, 69, 0});
    const std::size_t onset = Onset(recorded, 0);
    ASSERT_LT(onset + kRate * 6 / 10, recorded.size()) << "the note was not heard";
    const auto held = std::span(recorded).subspan(onset + kRate * 35 / 100, kRate / 4);
    EXPECT_GT(Rms(held), 1e-3);
    EXPECT_NEAR(PitchByAutocorrelation(held, kRate, 50, 2000), 440.0, 4.4);
}

TEST_F(SynthOverPulse, ReopenedDeviceIsSilentAndKeepsTheDriver) {
    Send({0x90, 69, 110});
    Send({0x90, 76, 110});
    FluidEngine* engine = backend_.Engine();
    device_.reset();

    auto reopened = backend_.Open(kBuiltinSynthName);
    ASSERT_EQ(reopened.code, ErrorCode::kNone) << reopened.detail;
    EXPECT_EQ(backend_.Engine(), engine);
    EXPECT_EQ(engine->AudioDriver(), "pulseaudio");
    // Silent, whether the stream still plays out the reset or has corked.
    const auto recorded = RecordSink(0.3);
    ASSERT_FALSE(recorded.empty());
    EXPECT_LT(Rms(std::span(recorded).last(recorded.size() / 2)), 1e-5);
}

// A running stream wakes the program and the sound server every few milliseconds even when
// it carries only silence: it corks once nothing sounds, and a note uncorks it.
TEST_F(SynthOverPulse, StreamCorksWhileNothingSoundsAndANoteUncorksIt) {
    EXPECT_TRUE(AwaitStreamCorked(true, kServerLimit)) << "not corked with nothing played";
    Send({0xC0, 19});  // an organ sounds for as long as the key is held
    Send({0x90, 69, 110});
    EXPECT_TRUE(AwaitStreamCorked(false, kServerLimit)) << "still corked with a note held";
    Send({0x80, 69, 0});
    EXPECT_TRUE(AwaitStreamCorked(true, kServerLimit)) << "not corked after the note died away";
}

// The first note after the cork is heard from its start, at its pitch and without a gap: the
// silence the corked stream held is not played first, and the sink does not run ahead of it.
TEST_F(SynthOverPulse, NoteAfterTheCorkHasItsPitchAndNoGap) {
    Send({0xC0, 19});  // an organ holds its level for as long as the recording takes
    ASSERT_TRUE(AwaitStreamCorked(true, kServerLimit));
    SinkRecording recording(1.2);
    const std::size_t beforeNote = kRate / 10;
    ASSERT_TRUE(recording.Await(beforeNote, kServerLimit)) << "the monitor gives no data";
    Send({0x90, 69, 110});
    const auto recorded = recording.Finish();
    Send({0x80, 69, 0});
    ASSERT_EQ(recorded.size(), static_cast<std::size_t>(1.2 * kRate));

    const std::size_t onset = Onset(recorded, beforeNote);
    ASSERT_LT(onset, recorded.size() / 2) << "the note was not heard within half a second";
    const auto note = std::span(recorded).subspan(onset);
    const double held = Rms(note.last(note.size() / 2));
    // The uncork writes the first milliseconds, the clock the next ones, and the server's
    // requests take over within 40 ms: a gap there is the uncork's. In windows of 2.5 ms, so
    // that a gap of 5 ms empties one whole, from the second on: the first holds the start of
    // the attack, which rises from a tenth of the held level over 50 ms.
    const auto levels = WindowRms(note.first(kRate * 4 / 100), kRate / 400);
    for (std::size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GT(levels[i], 0.05 * held)
            << "a gap " << 2.5 * static_cast<double>(i) << " ms into the note";
    }
    EXPECT_NEAR(PitchByAutocorrelation(note.last(kRate / 4), kRate, 50, 2000), 440.0, 4.4);
}

// A released note sounds on for its release time: the stream corks only once that has died
// away. A stream corked at the note-off would fall silent within a buffer, a few milliseconds.
TEST_F(SynthOverPulse, ReleaseSoundsOutBeforeTheStreamCorks) {
    Send({0xC0, 19});  // the organ holds its level, then takes about a second to die away
    // Corked, the stream has been played: the sink takes the note as it comes.
    ASSERT_TRUE(AwaitStreamCorked(true, kServerLimit));
    SinkRecording recording(2.5);
    ASSERT_TRUE(recording.Await(kRate / 10, kServerLimit)) << "the monitor gives no data";
    Send({0x90, 69, 110});
    ASSERT_TRUE(recording.Await(kRate * 7 / 10, kServerLimit));
    Send({0x80, 69, 0});
    const auto recorded = recording.Finish();
    ASSERT_EQ(recorded.size(), static_cast<std::size_t>(2.5 * kRate));

    const auto levels = WindowRms(recorded, kRate / 50);  // 20 ms windows
    const double peak = *std::max_element(levels.begin(), levels.end());
    ASSERT_GT(peak, 1e-3) << "the note was not heard";
    std::size_t start = 0;
    while (levels[start] < 0.5 * peak) {
        ++start;
    }
    // The release begins where the held level gives way, past the note's first 200 ms.
    std::size_t release = start + 10;
    while (release < levels.size() && levels[release] >= 0.7 * peak) {
        ++release;
    }
    constexpr std::size_t kReleaseWindows = 13;
    ASSERT_LT(release + kReleaseWindows, levels.size()) << "the held note never gave way";
    // 300 ms after the note-off the organ's release is still at about a third of its level.
    for (std::size_t i = release; i < release + kReleaseWindows; ++i) {
        EXPECT_GT(levels[i], 0.05 * peak)
            << "silent " << 20 * (i - release) << " ms into the release";
    }
    EXPECT_LT(levels.back(), 0.05 * peak) << "the note did not die away";
    EXPECT_TRUE(AwaitStreamCorked(true, kServerLimit)) << "not corked after the release";
}

// A server that stops for a moment (here: stopped by a signal; on a busy machine: not given
// the processor) finds the stream empty when it goes on, and plays silence in the note. The
// stream's buffer grows a step at each such underrun, and the program says so, once a change.
TEST(SynthBufferGrowth, AStalledServerMakesTheBufferGrowAndItIsSaid) {
    const char* serverPid = std::getenv("VORNIC_PULSE_PID");
    ASSERT_NE(serverPid, nullptr) << "run under scripts/with-pulse.sh";
    const pid_t server = static_cast<pid_t>(std::atol(serverPid));
    FluidSynthBackend backend(kSystemSoundfontDir, SynthAudio::kSystem);
    auto opened = backend.Open(kBuiltinSynthName);
    ASSERT_EQ(opened.code, ErrorCode::kNone) << opened.detail;
    const auto send = [&opened](std::vector<std::uint8_t> bytes) {
        ASSERT_EQ(opened.device->Send(bytes), ErrorCode::kNone);
    };
    send({0xC0, 19});  // an organ: the stream plays for as long as the key is held
    send({0x90, 69, 110});
    ASSERT_TRUE(AwaitStreamCorked(false, kServerLimit));
    const auto before = StreamBufferLatencyUs();
    ASSERT_TRUE(before.has_value());

    ::testing::internal::CaptureStderr();
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    // Longer than any buffer the stream may already have grown to on a busy machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(server, SIGCONT), 0);
    const auto deadline = std::chrono::steady_clock::now() + kServerLimit;
    std::optional<long> after;
    while ((after = StreamBufferLatencyUs()).value_or(0) <= *before &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    send({0x80, 69, 0});  // the sender says what changed
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_GT(after.value_or(0), *before) << "the buffer did not grow";
    EXPECT_NE(said.find("vornic: the synthesizer's buffer is now "), std::string::npos) << said;
    EXPECT_NE(said.find(" frames ("), std::string::npos) << said;
    EXPECT_NE(said.find(": the sound server found it empty\n"), std::string::npos) << said;
}

// The engine made by an open that found no server is kept, and the next open tries again.
TEST(SynthServerComesBack, OpenAfterAFailedOneFindsPulseAudio) {
    const char* server = std::getenv("PULSE_SERVER");
    ASSERT_NE(server, nullptr) << "run under scripts/with-pulse.sh";
    const std::string reachable = server;
    FluidSynthBackend backend(kSystemSoundfontDir, SynthAudio::kSystem);

    setenv("PULSE_SERVER", "unix:/nonexistent", 1);
    const auto failed = backend.Open(kBuiltinSynthName);
    setenv("PULSE_SERVER", reachable.c_str(), 1);
    EXPECT_EQ(failed.code, ErrorCode::kNoAudioOutput) << failed.detail;

    const auto opened = backend.Open(kBuiltinSynthName);
    ASSERT_EQ(opened.code, ErrorCode::kNone) << opened.detail;
    EXPECT_EQ(backend.Engine()->AudioDriver(), "pulseaudio");
}

}  // namespace
}  // namespace vornic::midiout
