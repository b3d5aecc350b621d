// A program started by a test as a user starts it: its own process, its
// standard output and error read by the test, signals sent to it, its exit
// status awaited.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vl::test {

class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    // Starts `argv[0]` (a path) with the test's environment, changed by
    // `env` (an empty value removes a variable).
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {}) {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (env.find(name) == env.end()) environment.push_back(entry);
        }
        for (const auto& [name, value] : env)
            if (!value.empty()) environment.push_back(name + "=" + value);
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);

        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        pid = fork();
        if (pid == 0) {
            // A reader that went away must not kill the child: a server
            // that dies of SIGPIPE while stopping stays registered.
            ::signal(SIGPIPE, SIG_IGN);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        reader = std::thread([this, o = out[0], e = err[0]] { readAll(o, e); });
    }
    ~ChildProcess() {
        if (pid > 0 && !exitStatus) {
            kill(pid, SIGKILL);
            waitForExit(std::chrono::seconds(5));
        }
        if (reader.joinable()) reader.join();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid > 0; }
    void signal(int sig) const {
        if (pid > 0) kill(pid, sig);
    }
    // The exit code, or nullopt when the process did not end in time or
    // was killed by a signal.
    std::optional<int> waitForExit(std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!exitStatus) {
            int status = 0;
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                exitStatus = status;
                break;
            }
            if (Clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (reader.joinable()) reader.join();  // both pipes reach their end with the process
        if (!WIFEXITED(*exitStatus)) return std::nullopt;
        return WEXITSTATUS(*exitStatus);
    }
    // Waits until the process has ended, by exit or by a signal.
    bool waitForEnd(std::chrono::milliseconds limit) {
        waitForExit(limit);
        return exitStatus.has_value();
    }
    // Waits until standard output (or error) holds `text`; false after the limit.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit, bool inStderr = false) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit,
                                [&] { return (inStderr ? errText : outText).find(text) != std::string::npos; });
    }
    std::string out() const {
        std::lock_guard lock(mutex);
        return outText;
    }
    std::string err() const {
        std::lock_guard lock(mutex);
        return errText;
    }
    // The lines of standard output.
    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::string text = out();
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            if (end == std::string::npos) break;
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

private:
    void readAll(int outFd, int errFd) {
        pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        int open = 2;
        while (open > 0) {
            if (poll(fds, 2, -1) < 0) break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) continue;
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                    continue;
                }
                std::lock_guard lock(mutex);
                (i == 0 ? outText : errText).append(buffer, static_cast<std::size_t>(n));
                changed.notify_all();
            }
        }
    }

    pid_t pid = -1;
    std::optional<int> exitStatus;
    std::thread reader;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::string outText;
    std::string errText;
};

}  // namespace vl::test
