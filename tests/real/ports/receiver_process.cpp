#include "receiver_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace vornic::testing {
namespace {

using Clock = std::chrono::steady_clock;

void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

std::unique_ptr<ReceiverProcess> ReceiverProcess::Start(const std::string& clientName,
                                                        std::chrono::milliseconds timeout,
                                                        std::string& error) {
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        close(toChild[0]);
        close(toChild[1]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);

    const std::string program = VORNIC_JACK_MIDI_RECEIVER;
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(clientName.c_str()), nullptr};
    std::unique_ptr<ReceiverProcess> receiver(new ReceiverProcess);
    const int spawned =
        posix_spawn(&receiver->pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    receiver->stdinFd_ = toChild[1];
    receiver->stdoutFd_ = fromChild[0];
    if (spawned != 0) {
        receiver->pid_ = -1;
        error = "cannot start " + program + ": " + std::strerror(spawned);
        return nullptr;
    }
    const auto first = receiver->ReadLine(timeout);
    if (first != "ready") {
        error = "jack_midi_receiver " + clientName + " did not say ready within " +
                std::to_string(timeout.count()) + " ms" +
                (first ? ", it said '" + *first + "'" : std::string(" (see its stderr)"));
        return nullptr;
    }
    return receiver;
}

ReceiverProcess::~ReceiverProcess() {
    Stop(std::chrono::seconds(5));
    CloseFd(stdoutFd_);
}

std::optional<std::string> ReceiverProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        const auto end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        if (stdoutFd_ < 0) {
            return std::nullopt;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd out{stdoutFd_, POLLIN, 0};
        const int ready = poll(&out, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t got = read(stdoutFd_, chunk, sizeof chunk);
        if (got <= 0) {
            CloseFd(stdoutFd_);  // its output ended
            continue;
        }
        pending_.append(chunk, static_cast<std::size_t>(got));
    }
}

int ReceiverProcess::Stop(std::chrono::milliseconds timeout) {
    CloseFd(stdinFd_);  // its output stays readable: it prints what came before it ends
    if (pid_ < 0) {
        return -1;
    }
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int result = status;
    if (done != pid_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        result = -1;
    }
    pid_ = -1;
    return result;
}

}  // namespace vornic::testing
