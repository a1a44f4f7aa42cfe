// The receiving JACK client (jack_midi_receiver) as a child process of a test: its stdin and
// stdout on pipes, its output read line by line against a deadline, stopped by closing stdin.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace vornic::testing {

class ReceiverProcess {
  public:
    // Starts the receiver for "<clientName>:in" and waits for its "ready" line. Null on
    // failure, with the reason in error.
    static std::unique_ptr<ReceiverProcess> Start(const std::string& clientName,
                                                  std::chrono::milliseconds timeout,
                                                  std::string& error);
    ~ReceiverProcess();  // stops it if still running
    ReceiverProcess(const ReceiverProcess&) = delete;
    ReceiverProcess& operator=(const ReceiverProcess&) = delete;

    // The next line it printed, or nothing when none came in time or its output ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Closes its stdin and waits for it to leave (killing it after the timeout). Its exit
    // status as waitpid gives it, or -1 when it had to be killed.
    int Stop(std::chrono::milliseconds timeout);

  private:
    ReceiverProcess() = default;

    pid_t pid_ = -1;
    int stdinFd_ = -1;   // our end of its stdin
    int stdoutFd_ = -1;  // our end of its stdout
    std::string pending_;
};

}  // namespace vornic::testing
