#pragma once

#include <cstdint>

namespace x11 {

// A click can reach a window long after it was made: a client holding a synchronous grab
// (a busy window manager on a window it frames, or on its tray) holds the click back until
// it gets to it, and the server then delivers it after input made later. Meanwhile the user
// may have given up on it with Escape or a click elsewhere, and a menu it opened then would
// take the pointer from whatever the user does next. A click that came in order but that
// we handle late, being busy ourselves, is no such click. The presses are heard through
// Qt's connection, so they arrive in the order the server delivered them with the clicks
// Qt hands on.

// Starts hearing the user's key and button presses, for as long as the application runs.
// Once per application; main thread; nothing where Qt is not on xcb or the server has no
// XInput 2.
void hearLaterPresses();

// How a click reached one of our windows, against the key and button presses around it.
enum class ClickArrival {
    inOrder,           // no later press heard yet
    beforeLaterInput,  // delivered before later presses, though handled after them
    afterLaterInput,   // delivered after later presses: a grab held it back
};
// The click pressed at that server time (a press event's time as Qt gives it): in order
// while no press is heard, and for time 0, which the events the application makes up
// itself carry.
ClickArrival arrivalOf(std::uint32_t pressTime);

}  // namespace x11
