#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace x11 {

// The server's raw key and button events (XInput 2): they reach the root of whoever selects
// them, whoever has the pointer or the keyboard, also while a grab holds the pointer frozen.
struct RawInput {
    enum class Kind { keyPress, keyRelease, buttonPress };
    Kind kind = Kind::keyPress;
    std::uint32_t detail = 0;  // the keycode or the button
    std::uint32_t time = 0;    // server time
};

// Selects the raw events of that XInput event mask on the root, from every master device
// (0 selects none); the caller flushes.
void selectRawInput(xcb_connection_t* xcb, xcb_window_t root, std::uint32_t mask);
// The raw key press, key release or button press the event is; none for any other.
std::optional<RawInput> rawInputOf(const xcb_generic_event_t& event, std::uint8_t xinputOpcode);

}  // namespace x11
