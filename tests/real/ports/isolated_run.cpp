#include "isolated_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace vornic::testing {
namespace {

using Clock = std::chrono::steady_clock;

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

[[noreturn]] void RunChild(const std::vector<EnvironmentChange>& environment,
                           const std::function<std::string()>& body, int reportFd,
                           const std::string& stderrPath) {
    const int errFd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errFd < 0 || dup2(errFd, STDERR_FILENO) < 0) {
        _exit(3);
    }
    close(errFd);
    for (const auto& change : environment) {
        if (change.unset) {
            unsetenv(change.name.c_str());
        } else {
            setenv(change.name.c_str(), change.value.c_str(), 1);
        }
    }
    std::string report;
    try {
        report = body();
    } catch (const std::exception& e) {
        WriteAll(reportFd, std::string("exception: ") + e.what());
        _exit(4);
    } catch (...) {
        WriteAll(reportFd, "exception of unknown type");
        _exit(4);
    }
    WriteAll(reportFd, report);
    std::fflush(stderr);
    _exit(0);
}

}  // namespace

IsolatedOutcome RunIsolated(const std::vector<EnvironmentChange>& environment,
                            const std::function<std::string()>& body,
                            std::chrono::milliseconds timeout) {
    IsolatedOutcome outcome;
    TempDir dir;
    const std::string stderrPath = (dir.Path() / "stderr").string();
    int reportPipe[2];
    if (pipe2(reportPipe, O_CLOEXEC) != 0) {
        outcome.report = "pipe failed";
        return outcome;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(reportPipe[0]);
        RunChild(environment, body, reportPipe[1], stderrPath);
    }
    close(reportPipe[1]);
    if (pid < 0) {
        close(reportPipe[0]);
        outcome.report = "fork failed";
        return outcome;
    }

    const auto deadline = Clock::now() + timeout;
    bool ended = false;
    while (!ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd in{reportPipe[0], POLLIN, 0};
        const int ready = poll(&in, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char chunk[4096];
        const ssize_t got = read(reportPipe[0], chunk, sizeof chunk);
        if (got <= 0) {
            ended = true;
        } else {
            outcome.report.append(chunk, static_cast<std::size_t>(got));
        }
    }
    close(reportPipe[0]);

    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        outcome.report += " [killed after " + std::to_string(timeout.count()) + " ms]";
    } else {
        outcome.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::ifstream err(stderrPath);
    std::ostringstream text;
    text << err.rdbuf();
    outcome.stderrText = text.str();
    return outcome;
}

}  // namespace vornic::testing
