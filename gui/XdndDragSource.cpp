/*
 * Drags one file from the editor's window into another X client by the XDND protocol. begin takes
 * the pointer, the keyboard and the drag selection; each motion then looks for a willing window
 * under the pointer and exchanges enter, position and status messages with it. Letting go of the
 * left button over a target that accepted sends the drop, after which the target fetches the
 * file's URI through the selection and reports that it finished. An active drag stops through end,
 * which gives back what begin took. tick has to run regularly, or a silent target could hold the
 * drag.
 */
#include "XdndDragSource.h"

#include "CheckedX11.h"

#include <cstdlib>
#include <cstring>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace vl {
namespace {

// Glyphs of X's standard cursor font.
constexpr std::uint16_t kHandGlyph = 60;    // a hand: the target takes the file
constexpr std::uint16_t kCircleGlyph = 24;  // no target, or one that refuses
// Changing the cursor of a grab also replaces its event mask, so the grab and the cursor change
// both use this one.
constexpr std::uint16_t kGrabbedEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
constexpr int kMaxDepth = 32;  // windows nested deeper are not looked into

// Xlib's own connection: the requests made here keep their order with Xlib's and come from the
// same client.
xcb_connection_t* xcbOf(Display* display) noexcept { return XGetXCBConnection(display); }

xcb_window_t rootOf(Display* display) noexcept {
    return static_cast<xcb_window_t>(RootWindow(display, DefaultScreen(display)));
}

}  // namespace

std::string XdndDragSource::uriListOf(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        // A signed char above 127 would be negative and index outside the digits.
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '/' ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 15];
        }
    }
    return uri + "\r\n";
}

// Asks the server for the protocol's atoms once per object. The two lists below are matched by
// position, so a new name needs its field at the same place and the count of 12 changed in each
// loop.
void XdndDragSource::internAtoms() noexcept {
    if (atomsKnown) return;
    xcb_connection_t* connection = xcbOf(display);
    const char* const names[] = {"XdndAware",      "XdndSelection", "XdndEnter", "XdndPosition",
                                 "XdndStatus",     "XdndLeave",     "XdndDrop",  "XdndFinished",
                                 "XdndActionCopy", "text/uri-list", "TARGETS",   "ATOM"};
    unsigned long* const into[] = {&atoms.aware,  &atoms.selection, &atoms.enter,   &atoms.position,
                                   &atoms.status, &atoms.leave,     &atoms.drop,    &atoms.finished,
                                   &atoms.copy,   &atoms.uriList,   &atoms.targets, &atoms.atom};
    xcb_intern_atom_cookie_t cookies[12];
    // All requests go out before the first reply is read, which costs one round trip in place of
    // twelve.
    for (int i = 0; i < 12; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    bool all = true;
    for (int i = 0; i < 12; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        *into[i] = reply != nullptr ? reply->atom : 0;
        all = all && reply != nullptr && reply->atom != 0;
        std::free(reply);
    }
    // One missing atom leaves this false: begin then refuses, and the next begin asks again.
    atomsKnown = all;
}

// Starts a drag of the file at `path` from `window`. True means that the drag is running on
// return; false covers a refusal, a failure and a button already let go. Once the grab has been
// tried, each failure passes through end, so nothing stays grabbed or owned.
bool XdndDragSource::begin(unsigned long window, const std::string& path) noexcept {
    try {
        if (display == nullptr || window == 0 || active()) return false;
        internAtoms();
        if (!atomsKnown) return false;
        xcb_connection_t* connection = xcbOf(display);
        const auto sourceWindow = static_cast<xcb_window_t>(window);

        // The cursors, from X's cursor font.
        cursorFont = xcb_generate_id(connection);
        if (!carriedOut(connection, xcb_open_font_checked(connection, cursorFont, 6, "cursor"))) cursorFont = 0;
        // In the cursor font a glyph's mask is the one after it, 61 for 60 and 25 for 24; the
        // colours are black on white. A cursor that can't be made is left 0, and the drag goes on
        // without it.
        for (auto [glyph, cursor] : {std::pair{kHandGlyph, &acceptCursor}, std::pair{kCircleGlyph, &refuseCursor}}) {
            if (cursorFont == 0) break;
            *cursor = xcb_generate_id(connection);
            if (!carriedOut(connection,
                            xcb_create_glyph_cursor_checked(connection, *cursor, cursorFont, cursorFont, glyph,
                                                            glyph + 1, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF)))
                *cursor = 0;
        }

        // The pointer: a press of this connection's window holds it already,
        // and a grab turns that into one the drag decides.
        xcb_grab_pointer_reply_t* grab =
            xcb_grab_pointer_reply(connection,
                                   xcb_grab_pointer(connection, 0, sourceWindow, kGrabbedEvents, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_ASYNC, XCB_NONE, refuseCursor, XCB_CURRENT_TIME),
                                   nullptr);
        // The server refuses the grab when, for one, another client holds the pointer.
        const bool grabbed = grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(grab);
        // The keyboard for Escape; a drag goes on without it.
        std::free(xcb_grab_keyboard_reply(
            connection,
            xcb_grab_keyboard(connection, 0, sourceWindow, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        // The selection is taken before the first enter message, because a target may ask for the
        // data while the drag is still over it.
        const bool owned =
            grabbed && carriedOut(connection, xcb_set_selection_owner_checked(connection, sourceWindow,
                                                                              static_cast<xcb_atom_t>(atoms.selection),
                                                                              XCB_CURRENT_TIME));
        // This and the window are set before the list is built, which may throw: end then knows
        // what to give back.
        ownsSelection = owned;
        source = window;
        uriList = uriListOf(path);
        // Has to come before the first move, as showCursor does nothing in the other phases.
        phase = Phase::kDragging;
        outcome = Outcome::kNone;
        target = 0;
        // showsAccept starts false because the grab above began with the refusing cursor.
        accepted = awaitingStatus = positionOwed = showsAccept = dropOwed = false;
        lastTime = XCB_CURRENT_TIME;
        if (!owned) {
            end(Outcome::kNone);
            return false;
        }
        // Where the pointer is now. A button let go before the grab (a quick
        // flick) would leave the drag waiting for a release that has come.
        xcb_query_pointer_reply_t* pointer =
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, rootOf(display)), nullptr);
        const bool held = pointer != nullptr && (pointer->mask & XCB_BUTTON_MASK_1) != 0;
        const int x = held ? pointer->root_x : 0, y = held ? pointer->root_y : 0;
        std::free(pointer);
        if (!held) {
            end(Outcome::kLeft);
            return false;
        }
        // A target already under the pointer gets its enter and position now, without waiting for
        // a motion.
        moveTo(x, y, XCB_CURRENT_TIME);
        XFlush(display);
        // The move ends the drag when the target vanishes while it is being told.
        return active();
    } catch (...) {
        end(Outcome::kNone);
        return false;
    }
}

// Walks down from the root through the windows that hold the point and returns the first that
// declares XdndAware, with its protocol version. A window manager's frame usually declares
// nothing, so the walk passes through it to the client's window inside. Gives 0 when nothing
// suitable is found. Each level waits for one or two replies from the server.
unsigned long XdndDragSource::awareWindowAt(int rootX, int rootY, std::uint32_t& version) noexcept {
    xcb_connection_t* connection = xcbOf(display);
    const xcb_window_t root = rootOf(display);
    xcb_window_t parent = root;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        // Translating into `parent` also names the mapped child of `parent` that holds the point,
        // which is the next level down.
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            connection,
            xcb_translate_coordinates(connection, root, parent, static_cast<std::int16_t>(rootX),
                                      static_cast<std::int16_t>(rootY)),
            nullptr);
        const xcb_window_t child = at != nullptr ? at->child : XCB_NONE;
        std::free(at);
        // Nothing below the point, or the window went while it was looked at.
        if (child == XCB_NONE) return 0;
        // The dragging window is no target itself, but the walk goes on into its children.
        if (child != static_cast<xcb_window_t>(source)) {
            // The length of 1 counts units of four bytes: the version is the property's first
            // value.
            xcb_get_property_reply_t* aware = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, child, static_cast<xcb_atom_t>(atoms.aware), XCB_ATOM_ATOM, 0, 1),
                nullptr);
            // A property of another type or format, or an empty one, has no version to read.
            const bool takes = aware != nullptr && aware->type == XCB_ATOM_ATOM && aware->format == 32 &&
                               xcb_get_property_value_length(aware) >= 4;
            if (takes) version = *static_cast<const std::uint32_t*>(xcb_get_property_value(aware));
            std::free(aware);
            // An aware window that is too old ends the walk: its children are not tried in its
            // place.
            if (takes) return version >= 3 ? child : 0;  // older versions are not spoken
        }
        parent = child;
    }
    return 0;
}

// Sends one protocol message of five 32-bit values. False mostly means that the window no longer
// exists, which the callers take as the target being gone.
bool XdndDragSource::send(unsigned long window, unsigned long type, const std::uint32_t (&data)[5]) noexcept {
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = static_cast<xcb_atom_t>(type);
    for (int i = 0; i < 5; ++i) message.data.data32[i] = data[i];
    xcb_connection_t* connection = xcbOf(display);
    // With no event mask the server delivers the message to the client that created the window.
    return carriedOut(connection,
                      xcb_send_event_checked(connection, 0, static_cast<xcb_window_t>(window), XCB_EVENT_MASK_NO_EVENT,
                                             reinterpret_cast<const char*>(&message)));
}

// Reports the newest pointer position, so motions that came during a wait collapse into one
// message. The point is packed with x in the upper half: 300, 200 gives 0x012C00C8. The masks keep
// a negative y from spilling into x.
bool XdndDragSource::sendPosition() noexcept {
    const std::uint32_t data[5] = {static_cast<std::uint32_t>(source), 0,
                                   static_cast<std::uint32_t>((pointerX & 0xFFFF) << 16 | (pointerY & 0xFFFF)),
                                   static_cast<std::uint32_t>(lastTime), static_cast<std::uint32_t>(atoms.copy)};
    awaitingStatus = true;
    positionOwed = false;
    return send(target, atoms.position, data);
}

// Takes a new pointer position in root coordinates. When the window beneath changes, the old
// target hears a leave before the new one hears an enter, and a position follows the enter.
void XdndDragSource::moveTo(int rootX, int rootY, unsigned long time) noexcept {
    pointerX = rootX;
    pointerY = rootY;
    // XCB_CURRENT_TIME is 0 and no real time; it must not replace a server time already known.
    if (time != XCB_CURRENT_TIME) lastTime = time;
    std::uint32_t version = 0;
    const unsigned long under = awareWindowAt(rootX, rootY, version);
    if (under != target) {
        leaveTarget();
        target = under;
        // Both sides speak the lower of the two versions.
        targetVersion = version < kVersion ? version : kVersion;
        // These answers belonged to the old target; the new one has accepted nothing yet.
        accepted = awaitingStatus = positionOwed = false;
        showCursor(false);
        if (target != 0) {
            // The version goes into the top byte, so 5 gives 0x05000000. The lowest bit stays 0,
            // which says that the message itself lists all the types offered, here just one.
            const std::uint32_t data[5] = {static_cast<std::uint32_t>(source), targetVersion << 24,
                                           static_cast<std::uint32_t>(atoms.uriList), 0, 0};
            if (!send(target, atoms.enter, data)) return end(Outcome::kTargetGone);
        }
    }
    if (target == 0) return;
    // One position at a time: the next waits for the target's status.
    if (awaitingStatus) {
        positionOwed = true;
        return;
    }
    if (!sendPosition()) end(Outcome::kTargetGone);
}

// Tells the current target that the drag has gone elsewhere. Without a target it does nothing, so
// callers need not check.
void XdndDragSource::leaveTarget() noexcept {
    if (target == 0) return;
    const std::uint32_t data[5] = {static_cast<std::uint32_t>(source), 0, 0, 0, 0};
    send(target, atoms.leave, data);  // a target that went needs none
    // From here on a late status from that window no longer matches and is ignored.
    target = 0;
}

// The left button was let go: drops at once, or notes that a drop is owed while a status is
// outstanding. handleEvent then ignores further motion and releases, and tick limits the wait.
void XdndDragSource::release(unsigned long time) noexcept {
    if (time != XCB_CURRENT_TIME) lastTime = time;
    // Let go before the target answered the last position: its answer decides.
    if (target != 0 && awaitingStatus) {
        dropOwed = true;
        releasedAt = std::chrono::steady_clock::now();
        return;
    }
    drop();
}

// Ends the drag over no target or an unwilling one; otherwise sends the drop and moves to the
// second phase. The source, the target and the list stay set, as the target still has to fetch the
// data.
void XdndDragSource::drop() noexcept {
    dropOwed = false;
    if (target == 0 || !accepted) {
        leaveTarget();
        return end(Outcome::kLeft);
    }
    // The target uses this time when it asks for the selection.
    const std::uint32_t data[5] = {static_cast<std::uint32_t>(source), 0, static_cast<std::uint32_t>(lastTime), 0, 0};
    if (!send(target, atoms.drop, data)) return end(Outcome::kTargetGone);
    // The pointer is the user's again; the selection waits for the target.
    xcb_connection_t* connection = xcbOf(display);
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    XFlush(display);
    phase = Phase::kDropped;
    // Set already now, so that cancel can tell a file handed over from a drag broken off.
    outcome = Outcome::kDropped;
    droppedAt = std::chrono::steady_clock::now();
}

// Hands the data to a client that asks for the selection: the file's URI line, or the list of
// types on offer. The data is written into a property of the requestor's window first and
// announced afterwards, since the requestor reads it once notified.
void XdndDragSource::answerSelectionRequest(const XEvent& event) noexcept {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    xcb_connection_t* connection = xcbOf(display);
    const auto requestor = static_cast<xcb_window_t>(request.requestor);
    // An old requestor names no property: the target's name is used.
    auto property = static_cast<xcb_atom_t>(request.property != 0 ? request.property : request.target);
    bool given = false;
    if (request.selection == atoms.selection && request.target == atoms.uriList) {
        given = carriedOut(connection,
                           xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, requestor, property,
                                                       static_cast<xcb_atom_t>(atoms.uriList), 8,
                                                       static_cast<std::uint32_t>(uriList.size()), uriList.data()));
    } else if (request.selection == atoms.selection && request.target == atoms.targets) {
        // A client may ask for the types before choosing one; TARGETS names itself among them.
        const std::uint32_t offered[2] = {static_cast<std::uint32_t>(atoms.targets),
                                          static_cast<std::uint32_t>(atoms.uriList)};
        given = carriedOut(connection, xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, requestor,
                                                                   property, XCB_ATOM_ATOM, 32, 2, offered));
    }
    xcb_selection_notify_event_t notify;
    std::memset(&notify, 0, sizeof notify);
    notify.response_type = XCB_SELECTION_NOTIFY;
    // The request's time, selection and target are repeated so that the requestor can match the
    // answer to its question.
    notify.time = static_cast<xcb_timestamp_t>(request.time);
    notify.requestor = requestor;
    notify.selection = static_cast<xcb_atom_t>(request.selection);
    notify.target = static_cast<xcb_atom_t>(request.target);
    // No property means refused. That answer is sent too, or the requestor would wait for it.
    notify.property = given ? property : XCB_NONE;
    // A requestor that went meanwhile hears nothing.
    carriedOut(connection, xcb_send_event_checked(connection, 0, requestor, XCB_EVENT_MASK_NO_EVENT,
                                                  reinterpret_cast<const char*>(&notify)));
}

// Each position brings a status, so the server is asked only when the answer differs from the
// cursor shown.
void XdndDragSource::showCursor(bool accepting) noexcept {
    if (phase != Phase::kDragging || accepting == showsAccept) return;
    showsAccept = accepting;
    const std::uint32_t cursor = accepting ? acceptCursor : refuseCursor;
    if (cursor == 0) return;
    // Changes the grab it belongs to; without one it does nothing.
    xcb_change_active_pointer_grab(xcbOf(display), cursor, XCB_CURRENT_TIME, kGrabbedEvents);
}

// True means that the drag used the event up and the editor should not see it. While the button is
// held that covers the pointer and most keys; after the drop, buttons and keys go to the editor
// again.
bool XdndDragSource::handleEvent(const XEvent& event) noexcept {
    if (!active()) return false;
    switch (event.type) {
        case MotionNotify:
            // With a drop owed the pointer no longer counts: the file goes where the button was
            // let go.
            if (phase == Phase::kDragging && !dropOwed)
                moveTo(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.time);
            return true;
        case ButtonPress:
            return phase == Phase::kDragging;
        case ButtonRelease:
            if (phase != Phase::kDragging) return false;
            // Other buttons let go during the drag are swallowed without ending it.
            if (event.xbutton.button == Button1 && !dropOwed) release(event.xbutton.time);
            return true;
        case KeyPress:
        case KeyRelease: {
            if (phase != Phase::kDragging) return false;
            // Xlib's function takes a pointer to non-const. Index 0 is the key without modifiers.
            const KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
            // Shift and the other modifiers go on to the editor, which follows
            // whether they are held: one let go mid-drag is let go after it.
            if (IsModifierKey(key)) return false;
            if (event.type == KeyPress && key == XK_Escape) {
                leaveTarget();
                end(Outcome::kLeft);
            }
            return true;
        }
        case ClientMessage: {
            const XClientMessageEvent& message = event.xclient;
            // Status and finished both name their sender in the first value. After a move from one
            // window to another, a late status of the first names the wrong window: it is
            // swallowed and changes nothing.
            if (message.format != 32 || static_cast<unsigned long>(message.data.l[0]) != target || target == 0)
                return message.message_type == atoms.status || message.message_type == atoms.finished;
            if (message.message_type == atoms.status && phase == Phase::kDragging) {
                awaitingStatus = false;
                // Bit 0 says whether the target takes the file: 3 accepts, 2 refuses.
                accepted = (message.data.l[1] & 1) != 0;
                showCursor(accepted);
                // A drop owed goes before a position owed, so this status settles it.
                if (dropOwed)
                    drop();
                else if (positionOwed && !sendPosition())
                    end(Outcome::kTargetGone);
                return true;
            }
            // Counts only after the drop; an earlier one is swallowed below.
            if (message.message_type == atoms.finished && phase == Phase::kDropped) {
                end(Outcome::kFinished);
                return true;
            }
            return message.message_type == atoms.status || message.message_type == atoms.finished;
        }
        case SelectionRequest:
            if (event.xselectionrequest.owner != source) return false;
            answerSelectionRequest(event);
            return true;
        case SelectionClear:
            // Losing the selection changes no state here, because end asks the server who owns it.
            return event.xselectionclear.window == source;
        default:
            return false;
    }
}

// Ends the two waits for a target that may never answer: for the status that decides an owed drop,
// and for the finished message after a drop. The second still counts as dropped, as the file was
// offered and accepted. A drag with the button held has no limit.
void XdndDragSource::tick() noexcept {
    if (phase == Phase::kDragging && dropOwed && std::chrono::steady_clock::now() - releasedAt >= kStatusWait) {
        leaveTarget();
        return end(Outcome::kLeft);
    }
    if (phase == Phase::kDropped && std::chrono::steady_clock::now() - droppedAt >= kFinishWait) end(Outcome::kDropped);
}

void XdndDragSource::cancel() noexcept {
    if (!active()) return;
    // After the drop a leave would contradict the message already sent, so the target hears
    // nothing.
    if (phase == Phase::kDragging) leaveTarget();
    end(outcome == Outcome::kDropped ? Outcome::kDropped : Outcome::kLeft);
}

// Gives back the grabs, the selection, the cursors and the font, and returns to idle with `how` as
// the result. It also serves a begin that got only part of the way, so each resource is checked
// before it is released.
void XdndDragSource::end(Outcome how) noexcept {
    if (display == nullptr) return;
    xcb_connection_t* connection = xcbOf(display);
    // Neither ungrab nor giving up the selection can fail; the cursors and
    // the font are this connection's own.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    // Only a selection still this drag's: another drag may own it by now.
    if (ownsSelection) {
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, static_cast<xcb_atom_t>(atoms.selection)), nullptr);
        // The source must still be set here, which is why it is cleared last.
        if (owner != nullptr && owner->owner == static_cast<xcb_window_t>(source))
            xcb_set_selection_owner(connection, XCB_NONE, static_cast<xcb_atom_t>(atoms.selection), XCB_CURRENT_TIME);
        std::free(owner);
    }
    ownsSelection = false;
    for (std::uint32_t* cursor : {&acceptCursor, &refuseCursor}) {
        if (*cursor != 0) carriedOut(connection, xcb_free_cursor_checked(connection, *cursor));
        *cursor = 0;
    }
    if (cursorFont != 0) carriedOut(connection, xcb_close_font_checked(connection, cursorFont));
    cursorFont = 0;
    // The ungrabs are merely queued until now; unsent, they could leave the user's pointer held.
    XFlush(display);
    phase = Phase::kIdle;
    dropOwed = false;
    outcome = how;
    target = 0;
    source = 0;
}

}  // namespace vl
