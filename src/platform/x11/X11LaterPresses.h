#pragma once

#include <cstdint>

namespace x11 {

// A click can reach a window long after it was made: a busy window manager holds a click
// on a window it frames (or on its tray) back until it gets to it. Meanwhile the user may
// have given up on it with Escape or a click elsewhere, and a menu it opened then would
// take the pointer from whatever the user does next. The presses are heard through Qt's
// connection, so they arrive in order with the clicks Qt hands on.

// Starts hearing the user's key and button presses, for as long as the application runs.
// Once per application; main thread; nothing where Qt is not on xcb or the server has no
// XInput 2.
void hearLaterPresses();
// Whether a key or a mouse button went down after that server time (a press event's time
// as Qt gives it); false while none is heard, and for time 0, which the events the
// application makes up itself carry.
bool pressedAfter(std::uint32_t serverTime);

}  // namespace x11
