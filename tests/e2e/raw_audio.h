// What sox or parec wrote of a recording: raw signed 16-bit stereo frames, read as mono floats
// (full scale 1) for the pitch and timing analyses of the e2e tools.
#pragma once

#include <cstdint>
#include <fstream>
#include <vector>

namespace vornic::testing {

inline std::vector<float> ReadMono(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<float> mono;
    std::int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
        mono.push_back((frame[0] + frame[1]) / 65536.0f);
    }
    return mono;
}

}  // namespace vornic::testing
