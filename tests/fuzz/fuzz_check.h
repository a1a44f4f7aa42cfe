// The one way a fuzz target stops on a broken promise. assert() would vanish under NDEBUG;
// the text says which promise broke before libFuzzer keeps the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vornic::fuzzing {

inline void Require(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "fuzz target: broken promise: %s\n", promise);
        std::abort();
    }
}

}  // namespace vornic::fuzzing
