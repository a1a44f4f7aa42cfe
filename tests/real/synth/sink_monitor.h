// What the private PulseAudio server of scripts/with-pulse.sh plays, seen from outside the
// program: its null sink's monitor recorded in the background, and whether the one stream
// playing into it is corked, as `pactl` reports it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vornic::testing {

inline constexpr int kSinkRate = 48000;

struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// Records a fixed length of the sink's monitor as mono floats while the test goes on. A fixed
// length, not a signal to stop: parec loses its tail when interrupted.
class SinkRecording {
  public:
    explicit SinkRecording(double seconds)
        : frames_(static_cast<std::size_t>(seconds * kSinkRate)) {
        const char* sink = std::getenv("VORNIC_PULSE_SINK");
        if (sink == nullptr) {
            ADD_FAILURE() << "VORNIC_PULSE_SINK is not set: run under scripts/with-pulse.sh";
            return;
        }
        const std::string command =
            "timeout 30 parec --raw --format=float32le --channels=1 --rate=" +
            std::to_string(kSinkRate) + " --latency-msec=20 -d " + sink + ".monitor | head -c " +
            std::to_string(frames_ * sizeof(float));
        pipe_.reset(popen(command.c_str(), "r"));
        if (!pipe_) {
            ADD_FAILURE() << "could not run parec";
            return;
        }
        reader_ = std::thread([this] { Read(); });
    }
    ~SinkRecording() { Finish(); }
    SinkRecording(const SinkRecording&) = delete;
    SinkRecording& operator=(const SinkRecording&) = delete;

    // Waits until `frames` have come; false when the limit passed or the recording ended first.
    bool Await(std::size_t frames, std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] {
            return samples_.size() >= frames || ended_;
        }) && samples_.size() >= frames;
    }

    // Waits for the whole length (or parec's end) and returns what came.
    std::vector<float> Finish() {
        if (reader_.joinable()) {
            reader_.join();
        }
        pipe_.reset();
        const std::lock_guard lock(mutex_);
        return samples_;
    }

  private:
    void Read() {
        std::vector<float> chunk(kSinkRate / 100);
        for (;;) {
            const std::size_t got =
                std::fread(chunk.data(), sizeof(float), chunk.size(), pipe_.get());
            const std::lock_guard lock(mutex_);
            samples_.insert(samples_.end(), chunk.begin(),
                            chunk.begin() + static_cast<std::ptrdiff_t>(got));
            if (got < chunk.size()) {
                ended_ = true;
                arrived_.notify_all();
                return;
            }
            arrived_.notify_all();
        }
    }

    const std::size_t frames_;
    std::unique_ptr<FILE, PipeCloser> pipe_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<float> samples_;
    bool ended_ = false;
    std::thread reader_;  // last: it reads the members above
};

inline std::vector<float> RecordSink(double seconds) {
    return SinkRecording(seconds).Finish();
}

// What `pactl list sink-inputs` says after "field: " of the one stream playing into the
// server; nothing when it lists no stream, or more than one.
inline std::optional<std::string> StreamField(const std::string& field) {
    std::unique_ptr<FILE, PipeCloser> pipe(popen("timeout 10 pactl list sink-inputs", "r"));
    if (!pipe) {
        return std::nullopt;
    }
    const std::string label = field + ": ";
    std::vector<std::string> values;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        const std::string text = line;
        const auto at = text.find(label);
        if (at != std::string::npos) {
            values.push_back(text.substr(at + label.size()));
        }
    }
    if (values.size() != 1) {
        return std::nullopt;
    }
    return values.front();
}

// Whether the one stream playing into the server is corked.
inline std::optional<bool> StreamCorked() {
    const auto value = StreamField("Corked");
    if (!value) {
        return std::nullopt;
    }
    return value->compare(0, 3, "yes") == 0;
}

// How long the server says the one stream's buffer is, in microseconds.
inline std::optional<long> StreamBufferLatencyUs() {
    const auto value = StreamField("Buffer Latency");
    if (!value) {
        return std::nullopt;
    }
    return std::strtol(value->c_str(), nullptr, 10);
}

// Polls the server until the stream is (or is not) corked; false when the limit passed first.
inline bool AwaitStreamCorked(bool corked, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (StreamCorked() != corked) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace vornic::testing
