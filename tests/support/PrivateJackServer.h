// A JACK server of a test's own on the dummy driver (48 kHz, 256 frames),
// for the tests that stop and start a server or need one that no other
// client uses. Its name is one per build tree: JACK keeps a small table of
// server names, and a server that ends uncleanly leaves its entry until a
// server of the same name starts again. A lock file beside it keeps the
// tests that use it from running at once.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "JackTestClient.h"

namespace vl::test {

class PrivateJackServer {
public:
    // Waits for the lock; the server is not started yet.
    PrivateJackServer()
        : serverName("vela-private-" + std::to_string(std::hash<std::string>{}(VELA_HOST_PATH) % 100000)) {
        lockFd = ::open(("/tmp/" + serverName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd >= 0) flock(lockFd, LOCK_EX);
    }
    ~PrivateJackServer() {
        stop();
        if (lockFd >= 0) close(lockFd);  // releases the lock
    }
    PrivateJackServer(const PrivateJackServer&) = delete;
    PrivateJackServer& operator=(const PrivateJackServer&) = delete;

    const std::string& name() const { return serverName; }
    // Starts jackd and waits until clients can join it: a first one, and
    // another a moment after the first left. On a loaded machine a server
    // has been seen to take the first client and refuse the next; such a
    // start is made again, twice at most.
    bool start() {
        for (int launch = 0; launch < 3; ++launch) {
            stop();
            jackd = std::make_unique<ChildProcess>(
                std::vector<std::string>{VELA_JACKD_PATH, "-n", serverName, "-d", "dummy", "-r", "48000", "-p", "256"});
            bool joined = false;
            for (int attempt = 0; attempt < 400 && !joined; ++attempt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
                joined = JackTestClient("vela-probe", serverName).ok();
            }
            if (!joined) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (JackTestClient("vela-probe", serverName).ok()) return true;
        }
        return false;
    }
    // Ends jackd as a user does (SIGTERM) and waits for its end.
    bool stop() {
        if (!jackd) return true;
        jackd->signal(SIGTERM);
        const bool ended = jackd->waitForEnd(std::chrono::seconds(10));
        lastLog = jackd->err();
        jackd.reset();
        return ended;
    }
    std::string log() const { return jackd ? jackd->err() : lastLog; }

private:
    std::string serverName;
    int lockFd = -1;
    std::unique_ptr<ChildProcess> jackd;
    std::string lastLog;
};

}  // namespace vl::test
