/*
 * Sends finished frames to an X window over xcb and learns afterwards whether the server accepted
 * them. open() checks the window's pixel format and makes a graphics context; after that the
 * caller alternates frame(), which gives memory to fill, and present(), which queues the requests
 * and returns without waiting. The sequence numbers kept in `pending` and `replyAfterFrame` link
 * the two: the next frame() collects their answers before it hands memory out again. Pixels go
 * through one shared segment or, once that is refused, through the `plain` buffer in bands.
 */
#include "FramePresenter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <X11/Xlib-xcb.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "CheckedX11.h"

namespace vl {
namespace {

// X carries image sizes as 16-bit unsigned and positions as 16-bit signed numbers; this limit lets
// the casts in present() keep every value.
constexpr int kMaxXSide = 32767;

// Whether the server takes a segment passed as a file descriptor.
bool sharedMemoryOffered(xcb_connection_t* connection) noexcept {
    // The extension data belongs to xcb's cache and is not freed, unlike the version reply below.
    // Presence is tested first because xcb shuts the connection down when a request of an absent
    // extension is sent.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension == nullptr || extension->present == 0) return false;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    // Passing descriptors came with MIT-SHM 1.2, so 1.1 answers false and 1.2 true.
    const bool fds = version != nullptr && (version->major_version > 1 || version->minor_version >= 2);
    std::free(version);
    return fds;
}

// The result points into the connection's setup data: it is not to be freed and lasts as long as
// the connection. Null when no screen lists the id.
const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id) noexcept {
    for (auto root = xcb_setup_roots_iterator(setup); root.rem > 0; xcb_screen_next(&root))
        for (auto depth = xcb_screen_allowed_depths_iterator(root.data); depth.rem > 0; xcb_depth_next(&depth))
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0; xcb_visualtype_next(&visual))
                if (visual.data->visual_id == id) return visual.data;
    return nullptr;
}

// Whether the server's images of `depth` hold 32 bits a pixel, rows padded to 32 bits.
bool fourBytesAPixel(const xcb_setup_t* setup, std::uint8_t depth) noexcept {
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0; xcb_format_next(&format))
        if (format.data->depth == depth) return format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
    return false;
}

}  // namespace

FramePresenter::~FramePresenter() { close(); }

FramePresenter::Opened FramePresenter::open(Display* on, unsigned long into, bool allowSharedMemory) noexcept {
    close();
    if (on == nullptr || into == 0) return Opened::kWindowGone;
    display = on;
    window = into;
    sharedMemoryAllowed = allowSharedMemory;
    // Also fills `depth` and `redFirst`, which the puts and the caller's pixel order depend on.
    const Opened format = readFormat();
    if (format != Opened::kReady) {
        close();
        return format;
    }
    xcb_connection_t* connection = XGetXCBConnection(display);
    gc = xcb_generate_id(connection);
    const std::uint32_t noExposures = 0;  // a put makes no GraphicsExpose or NoExpose events
    if (!carriedOut(connection, xcb_create_gc_checked(connection, gc, static_cast<xcb_window_t>(window),
                                                      XCB_GC_GRAPHICS_EXPOSURES, &noExposures))) {
        // The id names nothing on the server after a refusal; zero keeps close() from freeing it.
        gc = 0;
        close();
        return Opened::kWindowGone;
    }
    sharedMemoryAllowed = sharedMemoryAllowed && sharedMemoryOffered(connection);
    return Opened::kReady;
}

// A missing reply means the window is gone; with both replies in hand the answer falls to
// unsupported until a known pixel layout is found.
FramePresenter::Opened FramePresenter::readFormat() noexcept {
    xcb_connection_t* connection = XGetXCBConnection(display);
    const auto id = static_cast<xcb_window_t>(window);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    Opened result = Opened::kWindowGone;
    if (attributes != nullptr && geometry != nullptr) {
        result = Opened::kUnsupported;
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const xcb_visualtype_t* visual = findVisual(setup, attributes->visual);
        depth = geometry->depth;
        const bool trueColour = visual != nullptr && (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                                      visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR);
        // With the least significant byte first, a red mask of 0xFF0000 puts blue first in memory:
        // pixel 0x00112233 (red 0x11) lies as 33 22 11 00. Green sits in the second byte in both
        // accepted orders.
        if (trueColour && (depth == 24 || depth == 32) && fourBytesAPixel(setup, depth) &&
            setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && visual->green_mask == 0xFF00u) {
            if (visual->red_mask == 0xFF0000u && visual->blue_mask == 0xFFu) {
                redFirst = false;
                result = Opened::kReady;
            } else if (visual->red_mask == 0xFFu && visual->blue_mask == 0xFF0000u) {
                redFirst = true;
                result = Opened::kReady;
            }
        }
    }
    std::free(attributes);
    std::free(geometry);
    return result;
}

void FramePresenter::close() noexcept {
    if (display == nullptr) return;
    // Answers still due are collected while `display` is set, since the connection is reached
    // through it.
    lastFrameTaken();
    detachSegment();
    xcb_connection_t* connection = XGetXCBConnection(display);
    // Graphics contexts outlive the window they were made on: this one is still there.
    if (gc != 0) carriedOut(connection, xcb_free_gc_checked(connection, gc));
    gc = 0;
    plain = {};
    display = nullptr;
    window = 0;
    width = height = 0;
}

bool FramePresenter::attachSegment(std::size_t bytes) noexcept {
    const int fd = memfd_create("vela-frame", MFD_CLOEXEC);
    if (fd < 0) return false;
    // A new memory file is empty, so it gets its size before the mapping is used; touching pages
    // past its end would raise SIGBUS.
    void* memory = ftruncate(fd, static_cast<off_t>(bytes)) == 0
                       ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    // No request has taken the descriptor over yet, so it is closed here.
    if (memory == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    xcb_connection_t* connection = XGetXCBConnection(display);
    const xcb_shm_seg_t id = xcb_generate_id(connection);
    // The request carries the descriptor and closes it; the mapping stays.
    if (!carriedOut(connection, xcb_shm_attach_fd_checked(connection, id, fd, /*read_only=*/1))) {
        munmap(memory, bytes);
        return false;
    }
    segment = id;
    mapped = static_cast<std::uint8_t*>(memory);
    mappedBytes = bytes;
    return true;
}

// Leaves `segment` at 0, which is what switches frame(), present() and path() to plain images.
void FramePresenter::detachSegment() noexcept {
    if (segment == 0) return;
    carriedOut(XGetXCBConnection(display), xcb_shm_detach_checked(XGetXCBConnection(display), segment));
    munmap(mapped, mappedBytes);
    segment = 0;
    mapped = nullptr;
    mappedBytes = 0;
}

bool FramePresenter::lastFrameTaken() noexcept {
    xcb_connection_t* connection = XGetXCBConnection(display);
    // The reply asked for after the frame came long ago, as a rule: with it
    // the server has answered every request of the frame, and the checks
    // below wait for nothing.
    if (replyAfterFrame != 0)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus_cookie_t{replyAfterFrame}, nullptr));
    replyAfterFrame = 0;
    bool taken = true;
    // carriedOut() stands before `taken` so that it runs for every request, even after one was
    // refused.
    for (const unsigned int sequence : pending) taken = carriedOut(connection, xcb_void_cookie_t{sequence}) && taken;
    pending.clear();
    return taken;
}

std::uint8_t* FramePresenter::frame(int frameWidth, int frameHeight) noexcept {
    // Waiting comes before any memory is handed out: the server may still be reading the last
    // frame from the segment. It also empties `pending`, without which present() refuses to send.
    if (display == nullptr || !lastFrameTaken()) return nullptr;
    if (frameWidth < 1 || frameHeight < 1 || frameWidth > kMaxXSide || frameHeight > kMaxXSide) return nullptr;
    width = frameWidth;
    height = frameHeight;
    const std::size_t bytes = stride() * static_cast<std::size_t>(height);
    // The segment grows but does not shrink: after 800 × 600 (1,920,000 bytes), a frame of 640 ×
    // 480 (1,228,800 bytes) reuses it.
    if (sharedMemoryAllowed && mappedBytes < bytes) {
        detachSegment();
        // A segment the server does not take (memory, a server elsewhere): plain images from now on.
        if (!attachSegment(bytes)) sharedMemoryAllowed = false;
    }
    if (segment != 0) return mapped;
    try {
        plain.resize(bytes);
    } catch (...) {
        return nullptr;
    }
    return plain.data();
}

bool FramePresenter::present() noexcept {
    if (display == nullptr || width == 0 || !pending.empty()) return false;
    xcb_connection_t* connection = XGetXCBConnection(display);
    const auto id = static_cast<xcb_window_t>(window);
    const auto w = static_cast<std::uint16_t>(width);
    // Bands of whole rows, each within the largest request the server takes.
    const std::size_t largest = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
    // The 64 bytes leave room for the request's header. With a limit of 262,140 bytes and a width
    // of 1000, (262,140 - 64) / 4000 gives 65 rows, so a height of 600 takes ten bands, the last
    // of 15 rows. At least one row keeps the loop below moving.
    const int rows = segment != 0 ? height : static_cast<int>(std::max<std::size_t>(1, (largest - 64) / stride()));
    try {
        // Reserved before anything is sent, so that no push_back has to allocate, and perhaps
        // throw, with part of the frame already queued.
        pending.reserve(static_cast<std::size_t>((height + rows - 1) / rows));
    } catch (...) {
        return false;
    }
    if (segment != 0) {
        const auto h = static_cast<std::uint16_t>(height);
        // The server is asked for no completion event (the 0 before `segment`); the reply
        // requested below tells when it is done.
        pending.push_back(xcb_shm_put_image_checked(connection, id, gc, w, h, 0, 0, w, h, 0, 0, depth,
                                                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0)
                              .sequence);
    } else {
        for (int y = 0; y < height; y += rows) {
            const int band = std::min(rows, height - y);
            pending.push_back(xcb_put_image_checked(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, gc, w,
                                                    static_cast<std::uint16_t>(band), 0, static_cast<std::int16_t>(y),
                                                    0, depth, static_cast<std::uint32_t>(stride() * band),
                                                    plain.data() + stride() * static_cast<std::size_t>(y))
                                  .sequence);
        }
    }
    // A reply to wait for instead of a round trip of its own when the frame is checked.
    replyAfterFrame = xcb_get_input_focus(connection).sequence;
    // Without the flush the requests could sit in xcb's buffer until the next frame() asks for an
    // answer.
    xcb_flush(connection);
    return true;
}

}  // namespace vl
