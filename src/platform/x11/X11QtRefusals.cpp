/*
 * Passes the X errors that arrive on Qt's own connection to an error log tied to the given
 * connection's log. A native event filter, installed on the application once Qt's xcb connection
 * exists, sees each event Qt reads. It picks out the error replies and hands them on, and lets
 * every event through to Qt unchanged.
 */
#include "platform/x11/X11QtRefusals.h"

#include "platform/x11/X11ApplicationFilter.h"
#include "platform/x11/X11QtConnection.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

namespace x11 {
namespace {

// Lives as long as the application it filters for.
class QtRefusalLog : public QObject, public QAbstractNativeEventFilter {
public:
    static constexpr const char* name = "glimra-x11-qt-refusals";

    QtRefusalLog(QObject* application, xcb_connection_t* qt, const ErrorLog& sameServer)
        : QObject(application), log_(*xcb_get_setup(qt), sameServer)
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // A response type of 0 marks an error reply rather than an event; returning false still
        // leaves Qt to handle it.
        if (event->response_type == 0) log_.note(*reinterpret_cast<const xcb_generic_error_t*>(event));
        return false;
    }

private:
    ErrorLog log_;
};

}  // namespace

void logQtRefusals(const Connection& connection)
{
    if (auto* qt = qtConnection()) installApplicationFilter<QtRefusalLog>(qt, connection.errorLog());
}

}  // namespace x11
