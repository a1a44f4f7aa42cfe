// The built-in synthesizer heard for real: run by scripts/with-pulse.sh, it plays into a
// private PulseAudio server's null sink and records the sink's monitor.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio_analysis.h"
#include "midiout/backends/fluid_soundfont.h"
#include "midiout/backends/fluid_synth_backend.h"
#include "midiout/backends/thread_priority.h"

namespace vornic::midiout {
namespace {

using vornic::testing::PitchByAutocorrelation;
using vornic::testing::Rms;

constexpr int kRate = 48000;

struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// seconds of the sink's monitor as mono floats; empty when parec gives nothing.
std::vector<float> RecordSink(double seconds) {
    const char* sink = std::getenv("VORNIC_PULSE_SINK");
    if (sink == nullptr) {
        ADD_FAILURE() << "VORNIC_PULSE_SINK is not set: run under scripts/with-pulse.sh";
        return {};
    }
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    // A fixed length, not a signal to stop: parec loses its tail when interrupted.
    const std::string command =
        "timeout 10 parec --raw --format=float32le --channels=1 --rate=" + std::to_string(kRate) +
        " --latency-msec=20 -d " + sink + ".monitor | head -c " +
        std::to_string(frames * sizeof(float));
    std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    if (!pipe) {
        ADD_FAILURE() << "could not run parec";
        return {};
    }
    std::vector<float> samples(frames);
    samples.resize(std::fread(samples.data(), sizeof(float), frames, pipe.get()));
    return samples;
}

struct Scheduling {
    int policy = -1;
    int priority = -1;
    bool operator==(const Scheduling&) const = default;
};

// How each thread of this process named `name` is scheduled.
std::vector<Scheduling> SchedulingOf(const std::string& name) {
    std::vector<Scheduling> found;
    for (const pid_t thread : ProcessThreads()) {
        sched_param param{};
        if (ThreadName(thread) == name && sched_getparam(thread, &param) == 0) {
            found.push_back({sched_getscheduler(thread), param.sched_priority});
        }
    }
    return found;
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

// FluidSynth renders on a thread of its own ("pulse-audio") and hands each block to
// libpulse's client thread ("threaded-ml"): the sound tears on a busy machine unless both
// run alike (real-time where the system allows it, as under root in CI).
TEST_F(SynthOverPulse, PulseClientThreadIsScheduledLikeTheRenderer) {
    // The renderer names itself and sets its own priority once it runs: sound at the sink's
    // monitor shows it has.
    ASSERT_FALSE(RecordSink(0.05).empty());
    const std::vector<Scheduling> renderer = SchedulingOf("pulse-audio");
    const std::vector<Scheduling> client = SchedulingOf("threaded-ml");
    ASSERT_EQ(renderer.size(), 1u);
    ASSERT_FALSE(client.empty());
    for (const Scheduling& thread : client) {
        EXPECT_EQ(thread, renderer.front())
            << "client policy " << thread.policy << " priority " << thread.priority
            << "; renderer policy " << renderer.front().policy << " priority "
            << renderer.front().priority;
    }
}

TEST_F(SynthOverPulse, RecordedNoteHasItsPitch) {
    Send({0xC0, 19});  // an organ holds its level for as long as the recording takes
    Send({0x90, 69, 110});
    const auto recorded = RecordSink(0.6);
    Send({0x80, 69, 0});
    ASSERT_EQ(recorded.size(), static_cast<std::size_t>(0.6 * kRate));
    const auto tail = std::span(recorded).last(kRate / 4);
    EXPECT_GT(Rms(tail), 1e-3);
    EXPECT_NEAR(PitchByAutocorrelation(tail, kRate, 50, 2000), 440.0, 4.4);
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
    // The stream keeps running (the monitor only gives data while one plays), but silent.
    const auto recorded = RecordSink(0.3);
    ASSERT_FALSE(recorded.empty());
    EXPECT_LT(Rms(std::span(recorded).last(recorded.size() / 2)), 1e-5);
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
