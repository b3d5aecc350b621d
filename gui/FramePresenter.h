// Puts finished frames into an X window: through a shared-memory segment
// where the server offers one (MIT-SHM, the segment passed as a file
// descriptor), else as plain images in bands the server takes. Every request
// is checked, so a refusal (the window destroyed by another client, say)
// comes back as a reply and never reaches Xlib's error handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

namespace vl {

// [main] Every operation runs on the thread that uses the connection; none throws.
class FramePresenter {
public:
    enum class Opened {
        kReady,
        kWindowGone,  // X refused the window
        kUnsupported  // pixels of a kind the presenter does not write
    };
    // How a frame reaches the server.
    enum class Path { kSharedMemory, kPlainImage };

    FramePresenter() = default;
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Ready to put frames into `window` on `display`: a window of depth 24
    // or 32 whose visual keeps 8 bits each of red, green and blue in a
    // 32-bit pixel. `allowSharedMemory` false keeps to plain images.
    // Closes what was open before.
    Opened open(Display* display, unsigned long window, bool allowSharedMemory = true) noexcept;
    // Lets go of the server's resources (the segment, the graphics context);
    // the window itself is left alone.
    void close() noexcept;
    bool isOpen() const noexcept { return display != nullptr; }

    // Room for a frame of `width` × `height` pixels, rows top first and
    // stride() bytes apart, each pixel 4 bytes in the order pixelsRedFirst()
    // names (else blue first). Waits until the server is done with the last
    // frame (no longer than for a reply asked for with it: the server has
    // given it as a rule); null when X refused the last frame (the window is
    // gone) or the memory is missing.
    std::uint8_t* frame(int width, int height) noexcept;
    // Sends the frame written into the room frame() gave; the answer comes
    // with the next frame() (false here only when there is no such frame).
    bool present() noexcept;

    std::size_t stride() const noexcept { return static_cast<std::size_t>(width) * 4; }
    bool pixelsRedFirst() const noexcept { return redFirst; }
    Path path() const noexcept { return segment != 0 ? Path::kSharedMemory : Path::kPlainImage; }

private:
    Opened readFormat() noexcept;
    bool attachSegment(std::size_t bytes) noexcept;
    void detachSegment() noexcept;
    // Whether X carried out every request sent with the last frame.
    bool lastFrameTaken() noexcept;

    Display* display = nullptr;
    unsigned long window = 0;
    std::uint32_t gc = 0;
    std::uint8_t depth = 0;
    bool redFirst = false;
    bool sharedMemoryAllowed = true;
    int width = 0;
    int height = 0;
    // The segment, while the server has it attached; else the plain buffer.
    std::uint32_t segment = 0;
    std::uint8_t* mapped = nullptr;
    std::size_t mappedBytes = 0;
    std::vector<std::uint8_t> plain;
    std::vector<unsigned int> pending;  // the checked requests of the frame in flight
    unsigned int replyAfterFrame = 0;   // a request with a reply, sent after them
};

}  // namespace vl
