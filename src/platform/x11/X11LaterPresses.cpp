#include "platform/x11/X11LaterPresses.h"

#include "platform/x11/X11ApplicationFilter.h"
#include "platform/x11/X11QtConnection.h"
#include "platform/x11/X11RawInput.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

#include <xcb/xinput.h>

#include <algorithm>
#include <deque>
#include <optional>

namespace x11 {
namespace {

// Whether server time `a` comes after `b`: it wraps around every 49 days.
bool isLater(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }

// The time of a button press delivered to a window, core or XInput 2; none for any other
// event.
std::optional<std::uint32_t> windowPressTime(const xcb_generic_event_t& event, std::uint8_t xinputOpcode)
{
    if ((event.response_type & 0x7f) == XCB_BUTTON_PRESS)
        return reinterpret_cast<const xcb_button_press_event_t&>(event).time;
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) return std::nullopt;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != xinputOpcode || generic.event_type != XCB_INPUT_BUTTON_PRESS) return std::nullopt;
    return reinterpret_cast<const xcb_input_button_press_event_t&>(event).time;
}

// Lives as long as the application it listens for.
class LaterPresses : public QObject, public QAbstractNativeEventFilter {
public:
    static constexpr const char* name = "glimra-x11-later-presses";

    LaterPresses(QObject* application, xcb_connection_t* qt, std::uint8_t xinputOpcode)
        : QObject(application), xinputOpcode_(xinputOpcode)
    {
        selectRawInput(qt, qtRoot(), XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
        xcb_flush(qt);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto& event = *static_cast<const xcb_generic_event_t*>(message);
        if (const auto raw = rawInputOf(event, xinputOpcode_)) {
            // A turn of the wheel gives up on nothing.
            const bool wheel = raw->kind == RawInput::Kind::buttonPress && raw->detail >= 4 && raw->detail <= 7;
            if (!wheel) latest_ = raw->time;
            return true;  // selected for us alone
        }
        // Judged as it comes off the connection: Qt hands the click on later, by when we may
        // have read presses that came after it.
        const auto pressTime = windowPressTime(event, xinputOpcode_);
        if (pressTime && latest_ && isLater(*latest_, *pressTime)) {
            heldBack_.push_back(*pressTime);
            // A click is judged as soon as Qt hands it on: only the last few matter.
            if (heldBack_.size() > 8) heldBack_.pop_front();
        }
        return false;
    }

    ClickArrival arrivalOf(std::uint32_t pressTime) const
    {
        if (std::find(heldBack_.begin(), heldBack_.end(), pressTime) != heldBack_.end())
            return ClickArrival::afterLaterInput;
        return latest_ && isLater(*latest_, pressTime) ? ClickArrival::beforeLaterInput : ClickArrival::inOrder;
    }

private:
    const std::uint8_t xinputOpcode_;
    std::optional<std::uint32_t> latest_;
    // The times of the last clicks delivered after a later press.
    std::deque<std::uint32_t> heldBack_;
};

}  // namespace

void hearLaterPresses()
{
    auto* qt = qtConnection();
    if (!qt) return;
    const auto* xinput = xcb_get_extension_data(qt, &xcb_input_id);
    if (xinput && xinput->present) installApplicationFilter<LaterPresses>(qt, xinput->major_opcode);
}

ClickArrival arrivalOf(std::uint32_t pressTime)
{
    const auto* presses = applicationFilter<LaterPresses>();
    return pressTime != 0 && presses ? presses->arrivalOf(pressTime) : ClickArrival::inOrder;
}

}  // namespace x11
