#include "WakePipe.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstddef>

namespace vl::host {

// On failure both ends stay -1, which makes post() and drain() do nothing and valid() false.
WakePipe::WakePipe() {
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
}

WakePipe::~WakePipe() {
    for (int fd : fds)
        if (fd >= 0) close(fd);
}

void WakePipe::post(char code) const noexcept {
    if (fds[1] < 0) return;
    [[maybe_unused]] const ssize_t written = write(fds[1], &code, 1);
}

int WakePipe::drain(char* codes, int capacity) const noexcept {
    if (fds[0] < 0 || capacity <= 0) return 0;
    // An empty pipe fails with EAGAIN instead of blocking the main loop, and counts as no codes.
    const ssize_t n = read(fds[0], codes, static_cast<std::size_t>(capacity));
    return n > 0 ? static_cast<int>(n) : 0;
}

}  // namespace vl::host
