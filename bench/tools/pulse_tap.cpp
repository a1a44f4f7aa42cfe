// The PulseAudio side of the listener: a record stream on the sink's monitor with fragments
// of 64 frames. The null sink mixes a block when it falls due and hands it to the monitor at
// once, so a block's first sample is stamped with the time the block reached the bench (which
// is later than the mix only by the hand-over to this process), the others 1/rate apart.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "audio_tap.h"
#include "monotonic_clock.h"

namespace vornic::bench {
namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kFragmentFrames = 64;
constexpr auto kConnectTimeout = std::chrono::seconds(5);

struct MainloopFree {
    void operator()(pa_threaded_mainloop* loop) const {
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }
};
struct ContextFree {
    void operator()(pa_context* context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
struct StreamFree {
    void operator()(pa_stream* stream) const {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
};

class PulseTap final : public AudioTap {
  public:
    PulseTap(SoundWatch& watch, std::string source) : watch_(watch), source_(std::move(source)) {}

    // Member order frees the stream and the context before the loop that serves them.
    ~PulseTap() override {
        if (loop_) {
            pa_threaded_mainloop_lock(loop_.get());
            stream_.reset();
            context_.reset();
            pa_threaded_mainloop_unlock(loop_.get());
        }
    }

    bool Start(std::string& error) {
        loop_.reset(pa_threaded_mainloop_new());
        if (!loop_) {
            error = "PulseAudio main loop could not be made";
            return false;
        }
        context_.reset(
            pa_context_new(pa_threaded_mainloop_get_api(loop_.get()), "vornic-bench-ear"));
        if (!context_ ||
            pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 ||
            pa_threaded_mainloop_start(loop_.get()) < 0) {
            error = "PulseAudio refused the connection";
            return false;
        }
        if (!WaitFor([this] { return pa_context_get_state(context_.get()) == PA_CONTEXT_READY; })) {
            error = "PulseAudio did not answer within 5 s: " +
                    std::string(pa_strerror(pa_context_errno(context_.get())));
            return false;
        }
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = kFragmentFrames * sizeof(float);
        pa_threaded_mainloop_lock(loop_.get());
        stream_.reset(pa_stream_new(context_.get(), "bench listener", &format, nullptr));
        bool connected = false;
        if (stream_) {
            pa_stream_set_read_callback(stream_.get(), &PulseTap::OnReadable, this);
            connected =
                pa_stream_connect_record(stream_.get(), source_.c_str(), &attr,
                                         static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                                        PA_STREAM_DONT_MOVE)) == 0;
        }
        pa_threaded_mainloop_unlock(loop_.get());
        if (!connected ||
            !WaitFor([this] { return pa_stream_get_state(stream_.get()) == PA_STREAM_READY; })) {
            error = "no record stream on " + source_;
            return false;
        }
        return true;
    }

    bool Maintain() override {
        pa_threaded_mainloop_lock(loop_.get());
        const bool alive = pa_stream_get_state(stream_.get()) == PA_STREAM_READY;
        pa_threaded_mainloop_unlock(loop_.get());
        return alive;
    }

    bool HearsSource() const override { return true; }

    std::string Describe() const override {
        return "PulseAudio monitor " + source_ +
               ", float 48 kHz mono, 64-frame fragments; time = arrival of the sink's block at "
               "the bench + the sample's place in it; holes in the record stream itself: " +
               std::to_string(recordHoles_.load());
    }

  private:
    template <typename Condition>
    bool WaitFor(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            pa_threaded_mainloop_lock(loop_.get());
            const bool met = condition();
            pa_threaded_mainloop_unlock(loop_.get());
            if (met) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Everything readable now arrived together: one block, stamped with one arrival time.
    static void OnReadable(pa_stream* stream, std::size_t /*bytes*/, void* arg) {
        auto& self = *static_cast<PulseTap*>(arg);
        const std::int64_t arrival = MonotonicNs();
        self.block_.clear();
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 &&
               bytes > 0) {
            if (data != nullptr) {
                const auto* samples = static_cast<const float*>(data);
                self.block_.insert(self.block_.end(), samples, samples + bytes / sizeof(float));
            } else {
                // A hole: the server dropped data; it counts as silence of that length, and
                // is reported, since it is the listener's loss and not the program's.
                self.block_.insert(self.block_.end(), bytes / sizeof(float), 0.0f);
                self.recordHoles_.fetch_add(1);
            }
            pa_stream_drop(stream);
        }
        if (!self.block_.empty()) {
            self.watch_.OnBlock(self.block_, arrival, 1e9 / kRate);
        }
    }

    SoundWatch& watch_;
    const std::string source_;
    std::vector<float> block_;
    std::atomic<int> recordHoles_{0};
    std::unique_ptr<pa_threaded_mainloop, MainloopFree> loop_;
    std::unique_ptr<pa_context, ContextFree> context_;
    std::unique_ptr<pa_stream, StreamFree> stream_;
};

}  // namespace

std::unique_ptr<AudioTap> OpenPulseTap(SoundWatch& watch, const std::string& source,
                                       std::string& error) {
    auto tap = std::make_unique<PulseTap>(watch, source);
    if (!tap->Start(error)) {
        return nullptr;
    }
    return tap;
}

}  // namespace vornic::bench
