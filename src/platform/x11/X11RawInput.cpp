/*
 * Selects XInput 2 raw key and button events on a root window for all master devices. It also
 * turns the generic events of that extension into RawInput values. Raw key presses, key releases
 * and button presses are kept; every other event yields none.
 */
#include "platform/x11/X11RawInput.h"

#include <xcb/xinput.h>

namespace x11 {

void selectRawInput(xcb_connection_t* xcb, xcb_window_t root, std::uint32_t mask)
{
    // The request reads an event-mask header followed by as many 32-bit mask words as the header
    // counts, here one, so the two sit side by side.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    xcb_input_xi_select_events(xcb, root, 1, &selection.head);
}

std::optional<RawInput> rawInputOf(const xcb_generic_event_t& event, std::uint8_t xinputOpcode)
{
    // Masking with 0x7f clears the bit that marks a sent event, so such events are judged by their
    // type too.
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) return std::nullopt;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != xinputOpcode) return std::nullopt;
    RawInput raw;
    switch (generic.event_type) {
    case XCB_INPUT_RAW_KEY_PRESS: raw.kind = RawInput::Kind::keyPress; break;
    case XCB_INPUT_RAW_KEY_RELEASE: raw.kind = RawInput::Kind::keyRelease; break;
    case XCB_INPUT_RAW_BUTTON_PRESS: raw.kind = RawInput::Kind::buttonPress; break;
    // Raw button releases, raw motion and XInput 2's other events end here.
    default: return std::nullopt;
    }
    // Key and button events share their layout.
    const auto& fields = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
    raw.detail = fields.detail;
    raw.time = fields.time;
    return raw;
}

}  // namespace x11
