#include "platform/x11/X11LaterPresses.h"

#include "platform/x11/X11QtConnection.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <xcb/xinput.h>

#include <optional>

namespace x11 {
namespace {

// Lives as long as the application it listens for.
class LaterPresses : public QObject, public QAbstractNativeEventFilter {
public:
    LaterPresses(xcb_connection_t* qt, std::uint8_t xinputOpcode, QObject* application)
        : QObject(application), xinputOpcode_(xinputOpcode)
    {
        // Raw events reach the root whoever has the pointer or the keyboard, also while a
        // grab holds the pointer frozen.
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t mask;
        } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
        xcb_input_xi_select_events(qt, qtRoot(), 1, &selection.head);
        xcb_flush(qt);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != xinputOpcode_) return false;
        if (generic->event_type != XCB_INPUT_RAW_KEY_PRESS && generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
            return false;
        const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
        // A turn of the wheel gives up on nothing.
        const bool wheel = generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS && raw->detail >= 4 && raw->detail <= 7;
        if (!wheel) latest_ = raw->time;
        return true;  // selected for us alone
    }

    bool pressedAfter(std::uint32_t serverTime) const
    {
        // Server time wraps around every 49 days.
        return latest_ && static_cast<std::int32_t>(*latest_ - serverTime) > 0;
    }

private:
    const std::uint8_t xinputOpcode_;
    std::optional<std::uint32_t> latest_;
};

// Gone with the application that owns it.
QPointer<LaterPresses>& heard()
{
    static QPointer<LaterPresses> presses;
    return presses;
}

}  // namespace

void hearLaterPresses()
{
    auto* application = QCoreApplication::instance();
    auto* qt = qtConnection();
    if (!application || !qt || heard()) return;
    const auto* xinput = xcb_get_extension_data(qt, &xcb_input_id);
    if (!xinput || !xinput->present) return;
    heard() = new LaterPresses(qt, xinput->major_opcode, application);
    application->installNativeEventFilter(heard());
}

bool pressedAfter(std::uint32_t serverTime)
{
    return serverTime != 0 && heard() && heard()->pressedAfter(serverTime);
}

}  // namespace x11
