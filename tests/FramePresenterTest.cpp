// Frames put into a window by each way the presenter has (shared memory,
// plain images), read back from the X server; and a window destroyed by
// another client under the presenter. Xlib's default error handler stays in
// place, as in a host: a failed request would end this process.
#include <gtest/gtest.h>

#include <cstdint>

#include "gui/FramePresenter.h"

// X11 after GoogleTest: its None macro breaks it.
#include <X11/Xlib.h>

#include "hosts/common/WindowImage.h"

namespace vl::test {
namespace {

using host::readWindow;
using host::WindowImage;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A colour for every pixel, different in each frame.
std::uint32_t pattern(int x, int y, int frame) {
    return static_cast<std::uint32_t>(((x * 7 + frame * 40) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | ((x ^ y) & 0xFF));
}

void write(FramePresenter& presenter, std::uint8_t* pixels, int width, int height, int frame) {
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + presenter.stride() * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = pattern(x, y, frame);
            const auto red = static_cast<std::uint8_t>(colour >> 16), blue = static_cast<std::uint8_t>(colour);
            row[4 * x + 0] = presenter.pixelsRedFirst() ? red : blue;
            row[4 * x + 1] = static_cast<std::uint8_t>(colour >> 8);
            row[4 * x + 2] = presenter.pixelsRedFirst() ? blue : red;
            row[4 * x + 3] = 0xFF;
        }
    }
}

// The parameter: whether the presenter may use shared memory.
class FramePresenterTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        host = XOpenDisplay(nullptr);
        own = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr) << "no X display";
        ASSERT_NE(own, nullptr);
        window = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, kWidth, kHeight, 0, 0,
                                     BlackPixel(host, DefaultScreen(host)));
        XMapRaised(host, window);
        XSync(host, False);
    }
    void TearDown() override {
        if (window != 0) XDestroyWindow(host, window);
        if (own != nullptr) XCloseDisplay(own);
        if (host != nullptr) XCloseDisplay(host);
    }
    FramePresenter::Path expectedPath() const {
        return GetParam() ? FramePresenter::Path::kSharedMemory : FramePresenter::Path::kPlainImage;
    }

    Display* host = nullptr;  // the host's connection, which owns the window
    Display* own = nullptr;   // the presenter's
    unsigned long window = 0;
};

TEST_P(FramePresenterTest, TheWindowShowsEachFrameAsWritten) {
    FramePresenter presenter;
    ASSERT_EQ(presenter.open(own, window, GetParam()), FramePresenter::Opened::kReady);
    struct Frame {
        int width, height;
    };
    // The second is smaller: the same room, rows closer together.
    const Frame frames[] = {{kWidth, kHeight}, {kWidth - 100, kHeight - 50}, {kWidth, kHeight}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Frame f = frames[i];
        std::uint8_t* pixels = presenter.frame(f.width, f.height);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(presenter.path(), expectedPath());
        write(presenter, pixels, f.width, f.height, i);
        ASSERT_TRUE(presenter.present());
        ASSERT_NE(presenter.frame(f.width, f.height), nullptr) << "X refused the frame";
        const WindowImage shown = readWindow(host, window);
        ASSERT_EQ(shown.width, kWidth);
        int wrong = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) wrong += shown.at(x, y) != pattern(x, y, i);
        EXPECT_EQ(wrong, 0) << "pixels not as written";
    }
}

TEST_P(FramePresenterTest, AWindowDestroyedUnderItIsRefused) {
    FramePresenter presenter;
    ASSERT_EQ(presenter.open(own, window, GetParam()), FramePresenter::Opened::kReady);
    ASSERT_NE(presenter.frame(kWidth, kHeight), nullptr);
    XDestroyWindow(host, window);
    XSync(host, False);
    window = 0;
    EXPECT_TRUE(presenter.present());
    EXPECT_EQ(presenter.frame(kWidth, kHeight), nullptr) << "a frame into a destroyed window was taken";
    presenter.close();
    EXPECT_FALSE(presenter.isOpen());
    const unsigned long gone = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(host, gone);
    XSync(host, False);
    EXPECT_EQ(presenter.open(own, gone, GetParam()), FramePresenter::Opened::kWindowGone);
    // The connection is still good for the next window.
    XSync(own, False);
}

INSTANTIATE_TEST_SUITE_P(Paths, FramePresenterTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "SharedMemory" : "PlainImage"); });

}  // namespace
}  // namespace vl::test
