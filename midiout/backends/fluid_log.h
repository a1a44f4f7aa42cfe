// Keeps FluidSynth's log off the terminal and collects its error texts, so that a failed
// start can tell the user what was tried instead of printing to a console nobody sees.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace vornic::midiout {

class FluidLogCapture {
  public:
    // From here on FluidSynth's errors come to this object; its other levels are dropped.
    FluidLogCapture();
    // FluidSynth logs nothing after this: no level points at a dead object.
    ~FluidLogCapture();
    FluidLogCapture(const FluidLogCapture&) = delete;
    FluidLogCapture& operator=(const FluidLogCapture&) = delete;

    // Takes the texts collected since the last call, oldest first.
    std::vector<std::string> Take();

  private:
    static void Collect(int level, const char* message, void* self);

    std::mutex mutex_;  // FluidSynth's audio threads may log too
    std::vector<std::string> texts_;
};

}  // namespace vornic::midiout
