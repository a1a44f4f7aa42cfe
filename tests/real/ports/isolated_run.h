// Runs a piece of a test in a forked child with its own environment, capturing what it writes
// to stderr: for checks of process-wide library state and of silence on stderr.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vornic::testing {

struct IsolatedOutcome {
    bool finished = false;  // exited by itself, with status 0, before the time limit
    std::string report;     // what the body returned
    std::string stderrText;
};

struct EnvironmentChange {
    std::string name;
    std::string value;
    bool unset = false;
};

// body runs in the child after the environment changes; its result comes back as report.
IsolatedOutcome RunIsolated(const std::vector<EnvironmentChange>& environment,
                            const std::function<std::string()>& body,
                            std::chrono::milliseconds timeout);

}  // namespace vornic::testing
