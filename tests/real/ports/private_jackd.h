// A jackd of a test's own (dummy driver, a name of its own), for tests that stop, continue or
// kill the server under a client: started on construction, stopped by its id at the end, and
// its slot in JACK's registry and its clients' semaphores given back even when the test killed
// it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vornic::testing {

class PrivateJackd {
  public:
    // extraOptions go before the driver's, e.g. "-S" for synchronous mode.
    PrivateJackd(std::string name, std::vector<std::string> extraOptions);
    ~PrivateJackd();
    PrivateJackd(const PrivateJackd&) = delete;
    PrivateJackd& operator=(const PrivateJackd&) = delete;

    const std::string& Name() const { return name_; }
    pid_t Pid() const { return pid_; }

    // True once a client can connect, within the timeout.
    bool WaitRunning(std::chrono::milliseconds timeout) const;

    // For a server ended by someone else: true once it has left, within the timeout.
    bool WaitExited(std::chrono::milliseconds timeout);

  private:
    void Spawn();
    // One SIGTERM (and SIGCONT, for a server a test left stopped), time to leave, SIGKILL
    // only after that. True when it ended cleanly.
    bool Stop();
    void RemoveClientSemaphores() const;

    std::string name_;
    std::vector<std::string> extraOptions_;
    pid_t pid_ = -1;
    bool cleanExit_ = true;
};

}  // namespace vornic::testing
