/*
 * Runs the engine from a thread paced by sleeping. start() launches run(), which processes a
 * block, moves the deadline on by one block's length and sleeps until then; stop() clears the
 * shared flag and joins the thread.
 */
#include "ClockBackend.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace vl::host {

namespace {

constexpr long kBlockNanoseconds = static_cast<long>(1e9 * ClockBackend::kBlockSize / ClockBackend::kSampleRate);
constexpr long kLateLimitNanoseconds = 100'000'000;  // further behind than this: resynchronise

void addNanoseconds(timespec& t, long ns) noexcept {
    t.tv_nsec += ns;
    // clock_nanosleep refuses a tv_nsec of a full second or more: 998000000 + 5333333 becomes
    // 3333333 in the next second.
    while (t.tv_nsec >= 1'000'000'000) {
        t.tv_nsec -= 1'000'000'000;
        ++t.tv_sec;
    }
}

long nanosecondsBetween(const timespec& from, const timespec& to) noexcept {
    return (to.tv_sec - from.tv_sec) * 1'000'000'000 + (to.tv_nsec - from.tv_nsec);
}

}  // namespace

ClockBackend::ClockBackend(AudioEngine& e, bool playing) : engine(e), play(playing) {}

ClockBackend::~ClockBackend() { stop(); }

bool ClockBackend::start(std::string& error) {
    // A second start() while running returns here, as assigning over a joinable thread would end
    // the process.
    if (running.exchange(true)) return true;
    try {
        thread = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        running.store(false);
        error = std::string("cannot start the clock thread: ") + e.what();
        return false;
    }
    return true;
}

void ClockBackend::stop() {
    running.store(false, std::memory_order_release);
    if (thread.joinable()) thread.join();
}

std::string ClockBackend::describe() const {
    std::string line = "internal clock (48000 Hz, 256 frames), events printed to standard output";
    if (play) {
        char tempo[32];
        std::snprintf(tempo, sizeof tempo, "%g", engine.defaultTempo());
        line += ", its transport playing from the start at " + std::string(tempo) + " BPM";
    }
    return line;
}

void ClockBackend::run() noexcept {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    AudioEngine::Transport transport;
    transport.rolling = play;
    while (running.load(std::memory_order_acquire)) {
        engine.input().clear();
        engine.processBlock(kBlockSize, transport);
        if (transport.rolling) transport.frame += kBlockSize;
        addNanoseconds(deadline, kBlockNanoseconds);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // A shorter delay is caught up: a deadline already past makes the sleep return at once, so
        // blocks follow each other without a pause.
        if (nanosecondsBetween(deadline, now) > kLateLimitNanoseconds) deadline = now;
        // A signal may cut the sleep short; the deadline is absolute, so sleeping again adds no
        // delay.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
}

}  // namespace vl::host
