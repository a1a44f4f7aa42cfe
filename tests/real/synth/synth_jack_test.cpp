// The built-in synthesizer on JACK, heard for real: run by scripts/with-jack.sh with no
// PulseAudio to be found, it plays into the private server's graph, where a client of the
// test's own records its left output.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "audio_analysis.h"
#include "midiout/backends/fluid_soundfont.h"
#include "midiout/backends/fluid_synth_backend.h"

namespace vornic::midiout {
namespace {

using vornic::testing::PitchByAutocorrelation;
using vornic::testing::Rms;
using Clock = std::chrono::steady_clock;

constexpr const char* kSynthLeft = "vornic:left";
constexpr auto kLimit = std::chrono::seconds(10);
// The line the program says when the synthesizer's buffer grows.
const std::regex kGrowth(
    R"(vornic: the synthesizer's buffer is now \d+ frames \(\d+\.\d ms\), up from \d+: )"
    R"(the sound server found it empty\n)");

// A client that records what reaches its input, cycle by cycle, into room made beforehand:
// the process callback never allocates. The test reads what was recorded up to the count.
class JackEar {
  public:
    explicit JackEar(double seconds) {
        client_.reset(jack_client_open("vornic-test-ear", JackNoStartServer, nullptr));
        if (!client_) {
            return;
        }
        samples_.resize(static_cast<std::size_t>(seconds * jack_get_sample_rate(client_.get())));
        port_ =
            jack_port_register(client_.get(), "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_.get(), &Process, this);
        if (port_ == nullptr || jack_activate(client_.get()) != 0 ||
            jack_connect(client_.get(), kSynthLeft, jack_port_name(port_)) != 0) {
            client_.reset();
        }
    }

    bool Listening() const { return client_ != nullptr; }
    int Rate() const { return static_cast<int>(jack_get_sample_rate(client_.get())); }
    std::size_t Recorded() const { return recorded_.load(std::memory_order_acquire); }
    // Waits until frames more than now have been recorded; false when the room or time ran out.
    bool AwaitMore(std::size_t frames) const {
        const std::size_t target = Recorded() + frames;
        const auto deadline = Clock::now() + kLimit;
        while (Recorded() < target) {
            if (Recorded() == samples_.size() || Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::span<const float> Since(std::size_t from) const {
        return std::span<const float>(samples_).subspan(from, Recorded() - from);
    }

  private:
    struct ClientCloser {
        void operator()(jack_client_t* client) const { jack_client_close(client); }
    };

    static int Process(jack_nframes_t frames, void* self) {
        auto& ear = *static_cast<JackEar*>(self);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(ear.port_, frames));
        const std::size_t at = ear.recorded_.load(std::memory_order_relaxed);
        const std::size_t count = std::min<std::size_t>(frames, ear.samples_.size() - at);
        std::copy_n(in, count, ear.samples_.begin() + static_cast<std::ptrdiff_t>(at));
        ear.recorded_.store(at + count, std::memory_order_release);
        return 0;
    }

    std::vector<float> samples_;
    std::atomic<std::size_t> recorded_{0};
    jack_port_t* port_ = nullptr;
    std::unique_ptr<jack_client_t, ClientCloser> client_;  // closed first
};

// A client that holds up one cycle of the graph when asked, as a client that misses its
// deadline on a busy machine does: the server reports an xrun to every client.
class JackStaller {
  public:
    JackStaller() {
        client_.reset(jack_client_open("vornic-test-staller", JackNoStartServer, nullptr));
        if (client_) {
            jack_set_process_callback(client_.get(), &Process, this);
            if (jack_activate(client_.get()) != 0) {
                client_.reset();
            }
        }
    }
    bool Running() const { return client_ != nullptr; }
    void StallOneCycle() { stall_.store(true, std::memory_order_release); }

  private:
    struct ClientCloser {
        void operator()(jack_client_t* client) const { jack_client_close(client); }
    };
    static int Process(jack_nframes_t /*frames*/, void* self) {
        if (static_cast<JackStaller*>(self)->stall_.exchange(false, std::memory_order_acq_rel)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        return 0;
    }
    std::atomic<bool> stall_{false};
    std::unique_ptr<jack_client_t, ClientCloser> client_;
};

// What this process writes to standard error, kept in a file while the test reads it.
class StderrTap {
  public:
    StderrTap() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrTap() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        std::fclose(file_);
    }
    StderrTap(const StderrTap&) = delete;
    StderrTap& operator=(const StderrTap&) = delete;
    std::string Text() const {
        std::fflush(stderr);
        std::string text;
        char chunk[512];
        std::size_t got = 0;
        std::size_t at = 0;
        while ((got = pread(fileno(file_), chunk, sizeof chunk, static_cast<off_t>(at))) > 0 &&
               got != static_cast<std::size_t>(-1)) {
            text.append(chunk, got);
            at += got;
        }
        return text;
    }

  private:
    FILE* file_;
    int saved_;
};

bool AllZero(std::span<const float> samples) {
    return std::all_of(samples.begin(), samples.end(), [](float sample) { return sample == 0.0f; });
}

class SynthOverJack : public ::testing::Test {
  protected:
    void SetUp() override {
        auto outcome = backend_.Open(kBuiltinSynthName);
        ASSERT_EQ(outcome.code, ErrorCode::kNone) << outcome.detail;
        device_ = std::move(outcome.device);
        ASSERT_EQ(backend_.Engine()->AudioDriver(), "jack");
    }
    void Send(std::vector<std::uint8_t> bytes) {
        ASSERT_EQ(device_->Send(bytes), ErrorCode::kNone);
    }
    // Waits, a tenth of a second at a time, until one tenth holds nothing but zeros.
    static bool AwaitZeros(const JackEar& ear) {
        const auto deadline = Clock::now() + kLimit;
        while (Clock::now() < deadline) {
            const std::size_t from = ear.Recorded();
            if (!ear.AwaitMore(static_cast<std::size_t>(ear.Rate() / 10))) {
                return false;
            }
            if (AllZero(ear.Since(from))) {
                return true;
            }
        }
        return false;
    }

    FluidSynthBackend backend_{kSystemSoundfontDir, SynthAudio::kSystem};
    std::unique_ptr<OutputDevice> device_;
};

TEST_F(SynthOverJack, OutputsAreConnectedToPlayback) {
    std::unique_ptr<jack_client_t, decltype(&jack_client_close)> probe(
        jack_client_open("vornic-test-probe", JackNoStartServer, nullptr), &jack_client_close);
    ASSERT_NE(probe, nullptr);
    for (const char* port : {"vornic:left", "vornic:right"}) {
        const char** connections =
            jack_port_get_all_connections(probe.get(), jack_port_by_name(probe.get(), port));
        ASSERT_NE(connections, nullptr) << port << " is connected to nothing";
        EXPECT_EQ(std::string(connections[0]).rfind("system:playback_", 0), 0u) << connections[0];
        jack_free(static_cast<void*>(connections));
    }
}

// Rendering silence costs a share of a core for nothing: once nothing sounds the client
// writes zeros (FluidSynth's reverb alone never quite reaches zero), and the next note is
// rendered again, at its pitch, and dies away to zeros again after its release.
TEST_F(SynthOverJack, WritesZerosWhileSilentAndANoteSoundsAtItsPitch) {
    JackEar ear(30.0);
    ASSERT_TRUE(ear.Listening());
    EXPECT_TRUE(AwaitZeros(ear)) << "no zeros with nothing played";

    Send({0xC0, 19});  // an organ holds its level for as long as the key is held
    const std::size_t noteFrom = ear.Recorded();
    Send({0x90, 69, 110});
    ASSERT_TRUE(ear.AwaitMore(static_cast<std::size_t>(ear.Rate() / 2)));
    Send({0x80, 69, 0});
    const auto note = ear.Since(noteFrom);
    const auto held = note.last(static_cast<std::size_t>(ear.Rate() / 4));
    EXPECT_GT(Rms(held), 1e-3) << "the note was not heard";
    EXPECT_NEAR(PitchByAutocorrelation(held, ear.Rate(), 50, 2000), 440.0, 4.4);

    EXPECT_TRUE(AwaitZeros(ear)) << "no zeros after the note died away";
}

// A cycle missed by the graph is heard as a hole: after an xrun the synthesizer renders a
// step ahead of the cycles on a thread of its own, says so, and the note sounds on from there.
TEST_F(SynthOverJack, AnXrunMakesItRenderAheadAndSayIt) {
    JackEar ear(30.0);
    ASSERT_TRUE(ear.Listening());
    JackStaller staller;
    ASSERT_TRUE(staller.Running());
    const StderrTap said;
    Send({0xC0, 19});  // an organ holds its level for as long as the key is held
    Send({0x90, 69, 110});
    ASSERT_TRUE(ear.AwaitMore(static_cast<std::size_t>(ear.Rate() / 5)));

    // Each message's sender says what changed since the last one, a line a change.
    const auto growths = [&said] {
        const std::string text = said.Text();
        return std::distance(std::sregex_iterator(text.begin(), text.end(), kGrowth),
                             std::sregex_iterator());
    };
    Send({0xB0, 7, 100});
    const auto before = growths();
    staller.StallOneCycle();
    const auto deadline = Clock::now() + kLimit;
    while (growths() == before && Clock::now() < deadline) {
        ASSERT_TRUE(ear.AwaitMore(static_cast<std::size_t>(ear.Rate() / 100)));
        Send({0xB0, 7, 100});
    }
    ASSERT_GT(growths(), before) << said.Text();

    const std::size_t from = ear.Recorded();
    ASSERT_TRUE(ear.AwaitMore(static_cast<std::size_t>(ear.Rate() / 2)));
    Send({0x80, 69, 0});
    const auto held = ear.Since(from).last(static_cast<std::size_t>(ear.Rate() / 4));
    EXPECT_GT(Rms(held), 1e-3) << "the note stopped sounding";
    EXPECT_NEAR(PitchByAutocorrelation(held, ear.Rate(), 50, 2000), 440.0, 4.4);
    EXPECT_TRUE(AwaitZeros(ear)) << "no zeros after the note died away";
}

}  // namespace
}  // namespace vornic::midiout
