// A file dragged out of the editor's window to another program (a DAW's
// track, a file manager), by the XDND protocol, version 5: the pointer
// grabbed with a drag cursor, enter, position and leave sent to the window
// under it that takes drops, its status followed, and on release a drop,
// the file's URI handed over through the XdndSelection selection as
// text/uri-list with the copy action, until the target says it finished.
//
// Every request is made so that X's errors come back as replies (see
// CheckedX11.h): a target that vanishes, a target that refuses, or an
// editor removed during the drag ends the drag quietly. Escape, or a
// release over no target, ends it with a leave; a release before the
// target answered the last position waits for the answer.
//
// [main] Used by the view on its own X connection, inside its ticks.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace vl {

class XdndDragSource {
public:
    static constexpr std::uint32_t kVersion = 5;
    // A target that has not finished this long after the drop is given up.
    static constexpr std::chrono::milliseconds kFinishWait{3000};
    // A button let go while the target had not answered the last position
    // waits this long for the answer, then the drag ends with a leave.
    static constexpr std::chrono::milliseconds kStatusWait{1000};

    explicit XdndDragSource(Display* display) noexcept : display(display) {}
    ~XdndDragSource() { cancel(); }
    XdndDragSource(const XdndDragSource&) = delete;
    XdndDragSource& operator=(const XdndDragSource&) = delete;

    // Starts a drag of the file at `path` from `source` (a window of this
    // connection, viewable, under the pointer); false when X refuses the
    // pointer grab or the selection, with nothing left behind.
    bool begin(unsigned long source, const std::string& path) noexcept;
    // Whether a drag is on, from begin to its end.
    bool active() const noexcept { return phase != Phase::kIdle; }
    // Takes an event of the connection that belongs to the drag (pointer,
    // keys but the modifiers, the target's messages, the selection's
    // requests); false for the others, which go on to the editor.
    bool handleEvent(const XEvent& event) noexcept;
    // Once per tick: gives up a drop that the target never finished, or
    // an answer it never gave.
    void tick() noexcept;
    // Ends the drag now, with a leave to the target under the pointer.
    void cancel() noexcept;

    // What the last drag came to, for whoever watches (the tests).
    enum class Outcome { kNone, kDropped, kFinished, kLeft, kTargetGone };
    Outcome lastOutcome() const noexcept { return outcome; }
    unsigned long currentTarget() const noexcept { return target; }

    // The text/uri-list of a file: its file:// URI, percent-encoded, with CR LF.
    static std::string uriListOf(const std::string& path);

private:
    enum class Phase { kIdle, kDragging, kDropped };

    void internAtoms() noexcept;
    void moveTo(int rootX, int rootY, unsigned long time) noexcept;
    // The window under the root point that takes drops, and its version; 0 for none.
    unsigned long awareWindowAt(int rootX, int rootY, std::uint32_t& version) noexcept;
    bool send(unsigned long window, unsigned long type, const std::uint32_t (&data)[5]) noexcept;
    bool sendPosition() noexcept;
    void leaveTarget() noexcept;
    void release(unsigned long time) noexcept;
    // The drop on the target if its last answer takes it, else a leave.
    void drop() noexcept;
    void answerSelectionRequest(const XEvent& event) noexcept;
    void showCursor(bool accepting) noexcept;
    void end(Outcome how) noexcept;

    Display* display;
    bool atomsKnown = false;
    struct Atoms {
        unsigned long aware, selection, enter, position, status, leave, drop, finished, copy, uriList, targets, atom;
    } atoms{};

    Phase phase = Phase::kIdle;
    Outcome outcome = Outcome::kNone;
    unsigned long source = 0;
    std::string uriList;
    unsigned long target = 0;  // the window that takes drops under the pointer, or 0
    std::uint32_t targetVersion = 0;
    bool accepted = false;        // the target's last status accepts the drop
    bool awaitingStatus = false;  // a position was sent and no status came yet
    bool positionOwed = false;    // the pointer moved while a status was awaited
    bool dropOwed = false;        // the button went while a status was awaited
    int pointerX = 0, pointerY = 0;
    unsigned long lastTime = 0;  // of the last pointer event, X's CurrentTime before one
    std::uint32_t cursorFont = 0, acceptCursor = 0, refuseCursor = 0;
    bool showsAccept = false;
    bool ownsSelection = false;  // this drag took XdndSelection
    std::chrono::steady_clock::time_point droppedAt{};
    std::chrono::steady_clock::time_point releasedAt{};
};

}  // namespace vl
