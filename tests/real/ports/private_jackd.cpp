#include "private_jackd.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace vornic::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRestartTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);

void Quiet(const char* /*message*/) {}

}  // namespace

PrivateJackd::PrivateJackd(std::string name, std::vector<std::string> extraOptions)
    : name_(std::move(name)), extraOptions_(std::move(extraOptions)) {
    Spawn();
}

// JACK keeps at most 8 servers in its registry (/dev/shm/jack-shm-registry), and a server that
// did not stop cleanly keeps its slot until a server of the same name comes again; once the
// registry is full no server starts on the machine. A killed server, or one that died of
// SIGPIPE because a client left while it stopped, is therefore run once more and stopped.
PrivateJackd::~PrivateJackd() {
    if (!Stop()) {
        Spawn();
        WaitRunning(kRestartTimeout);
        Stop();
    }
    RemoveClientSemaphores();
}

// The semaphores of clients that were still connected when the server died stay in /dev/shm
// as jack_sem.<uid>_<server>_<client>; nothing else removes them.
void PrivateJackd::RemoveClientSemaphores() const {
    const std::string infix = "_" + name_ + "_";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with("jack_sem.") && file.find(infix) != std::string::npos) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

bool PrivateJackd::WaitRunning(std::chrono::milliseconds timeout) const {
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
    const auto deadline = Clock::now() + timeout;
    while (pid_ > 0 && Clock::now() < deadline) {
        jack_status_t status{};
        const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
        if (jack_client_t* client =
                jack_client_open("vornic-test-probe", options, &status, name_.c_str())) {
            jack_client_close(client);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool PrivateJackd::WaitExited(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            cleanExit_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool PrivateJackd::Stop() {
    if (pid_ > 0) {
        // A second SIGTERM during its shutdown would kill it as surely as SIGKILL.
        kill(pid_, SIGTERM);
        kill(pid_, SIGCONT);
        if (!WaitExited(kStopTimeout)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            cleanExit_ = false;
        }
    }
    return cleanExit_;
}

void PrivateJackd::Spawn() {
    std::vector<std::string> args = {"jackd", "-n", name_};
    args.insert(args.end(), extraOptions_.begin(), extraOptions_.end());
    for (const char* option : {"-d", "dummy", "-r", "48000", "-p", "256"}) {
        args.emplace_back(option);
    }
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    cleanExit_ = true;
}

}  // namespace vornic::testing
