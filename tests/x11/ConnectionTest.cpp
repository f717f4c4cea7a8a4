/*
 * Tests the X11 connection against the test display: the extensions it opens with, a one-line
 * error for a display it cannot reach, event handlers that run until removed, an end with no
 * self-join when the last reference drops on its event thread, and which refused requests get
 * logged. Root property changes serve as test events, which hearTestProperty sets up. Each log
 * check creates a CapturedSystemLog before any connection, so lines the event thread writes later
 * are caught.
 */
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11QtConnection.h"

#include "support/ThreadsNamed.h"
#include "support/X11Client.h"
#include "x11/CapturedSystemLog.h"
#include "x11/X11ServiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include <xcb/damage.h>

namespace {

using testsupport::CapturedSystemLog;
using testsupport::openTestDisplay;
using X11QtConnectionTest = testsupport::X11ServiceTest;

// Has the connection hear the root's test property change; the property's atom.
xcb_atom_t hearTestProperty(x11::Connection& connection)
{
    // Without PROPERTY_CHANGE selected on the root, the server sends no PropertyNotify for the
    // test property, and no handler would ever see one.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection.xcb(), connection.root(), XCB_CW_EVENT_MASK, &mask);
    const auto name = connection.atom("_GLIMRA_TEST_PROPERTY");
    connection.watchRootProperty(name);
    return name;
}

TEST(X11Connection, OpensTheTestDisplayWithTheExtensionsTheDesktopNeeds)
{
    const auto connection = openTestDisplay();
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->hasShm());
    EXPECT_TRUE(connection->hasXTest());
    EXPECT_TRUE(connection->hasXInput());
    EXPECT_TRUE(connection->hasRes());
    EXPECT_NE(connection->events().damage, 0);
    EXPECT_NE(connection->events().randr, 0);
    // Looking up one name twice must give one atom; a different name must give a different atom.
    EXPECT_EQ(connection->atom("_NET_CLIENT_LIST_STACKING"), connection->atom("_NET_CLIENT_LIST_STACKING"));
    EXPECT_NE(connection->atom("_NET_CLIENT_LIST_STACKING"), connection->atom("_NET_ACTIVE_WINDOW"));
}

TEST(X11Connection, AnUnreachableDisplayIsOneLineNamingIt)
{
    // open returns either a connection or an error string; nothing is expected to answer on
    // display 4097.
    auto opened = x11::Connection::open(":4097");
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    EXPECT_EQ(std::get<std::string>(opened), "glimra: cannot open the X11 display ':4097'");
}

TEST(X11Connection, HandsEventsToHandlersUntilTheyAreRemoved)
{
    const auto connection = openTestDisplay();
    ASSERT_TRUE(connection);
    const auto root = connection->root();
    const auto name = hearTestProperty(*connection);
    std::atomic<int> seen{0};
    const auto token = connection->addEventHandler([&](const xcb_generic_event_t& event) {
        // The 0x7f mask drops the bit the server sets on events delivered by SendEvent, so those
        // count as plain PropertyNotify too.
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        if (reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == name) ++seen;
    });
    const std::uint32_t value = 7;
    xcb_change_property(connection->xcb(), XCB_PROP_MODE_REPLACE, root, name, XCB_ATOM_CARDINAL, 32, 1, &value);
    connection->flush();
    // The handler runs on the event thread, so the count is atomic and the test polls it instead
    // of reading it once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return seen > 0; }, 5));
    EXPECT_EQ(connection->cardinals(root, name, XCB_ATOM_CARDINAL), std::vector<std::uint32_t>{7});

    connection->removeEventHandler(token);
    const int before = seen;
    xcb_delete_property(connection->xcb(), root, name);
    connection->flush();
    // property() asks the server after the delete, so the delete has been applied when seen is
    // compared with its earlier value.
    EXPECT_FALSE(connection->property(root, name));
    EXPECT_EQ(seen, before);
}

// The last reference may go on the event thread (a handler's capture, a picture's storage
// released there): the connection, which joins that thread, ends on another.
TEST(X11Connection, LetGoLastOnItsEventThreadItEndsWithoutJoiningItself)
{
    const auto before = testsupport::threadsNamed("x11 events").size();
    auto connection = openTestDisplay();
    ASSERT_TRUE(connection);
    hearTestProperty(*connection);
    // The handler's capture keeps the only other reference, so after connection.reset() the
    // handler's holder->reset() ends the connection on its own event thread.
    auto holder = std::make_shared<std::shared_ptr<x11::Connection>>(connection);
    connection->addEventHandler([holder](const xcb_generic_event_t&) { holder->reset(); });
    connection->flush();
    connection.reset();
    // xprop sets the property from another client, which wakes the event thread and runs that
    // handler.
    testsupport::runTool({"xprop", "-root", "-f", "_GLIMRA_TEST_PROPERTY", "32c", "-set", "_GLIMRA_TEST_PROPERTY", "7"});
    // The count of threads named "x11 events" returning to its start value shows the thread ended
    // instead of hanging on a join of itself.
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::threadsNamed("x11 events").size() == before; }));
}

TEST(X11Connection, LogsARefusedReplyOnceUnlessItOnlySaysTheWindowIsGone)
{
    const CapturedSystemLog log;
    const auto logged = [&] { return log.lines(); };
    const auto connection = openTestDisplay();
    ASSERT_TRUE(connection);
    const xcb_window_t missing = 0x1fffff;
    // A missing window's BadWindow is passed over both by property() and by a raw reply taken
    // through answer().
    EXPECT_FALSE(connection->property(missing, XCB_ATOM_WM_NAME));
    EXPECT_FALSE(connection->answer(xcb_get_geometry_reply, xcb_get_geometry(connection->xcb(), missing)));
    EXPECT_EQ(logged(), std::vector<std::string>{});

    const xcb_atom_t unnamed = 0x7fffff;
    // Three refusals of one kind give one line, not three.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(connection->property(connection->root(), unnamed));
    EXPECT_EQ(logged(), std::vector<std::string>{"x11: the server refused request 20 with BadAtom (resource 0x7fffff); "
                                                 "later refusals of this kind are not logged"});
}

// Another client's window gone between our learning of it and our request is no fault;
// a refusal naming a window of our own is.
TEST(X11Connection, LogsEachKindOfRefusedRequestOnceButNotAnotherClientsWindowGone)
{
    const CapturedSystemLog log;
    const auto logged = [&] { return log.lines(); };
    const auto connection = openTestDisplay();
    ASSERT_TRUE(connection);
    auto* c = connection->xcb();
    const xcb_window_t foreign = 0x1fffff;
    // The id comes from this connection but no window is ever created with it, so refusals naming
    // it point at a window of our own.
    const xcb_window_t neverMade = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // neverMade is listed twice, so each of its two request kinds is refused twice; the foreign
    // window's refusals are not logged at all.
    for (const xcb_window_t window : {foreign, neverMade, neverMade}) {
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
        xcb_map_window(c, window);
    }
    // The damage extension refuses this too, giving the third expected line.
    xcb_damage_destroy(c, neverMade);
    connection->flush();
    ASSERT_TRUE(testsupport::waitUntil([&] { return logged().size() >= 3; }, 5));
    // What came later was not logged: a round trip after it has been read.
    connection->atom("_GLIMRA_TEST_PROPERTY");
    const auto seen = logged();
    ASSERT_EQ(seen.size(), 3u);
    // 32 bytes fit the longest text: 22 characters, up to 8 hex digits, ')' and the terminating
    // null.
    char own[32];
    std::snprintf(own, sizeof own, "BadWindow (resource 0x%x)", neverMade);
    for (const std::string request : {"request 2 with ", "request 8 with "}) {
        const std::string line =
            "x11: the server refused " + request + own + "; later refusals of this kind are not logged";
        EXPECT_NE(std::find(seen.begin(), seen.end(), line), seen.end()) << line;
    }
}

// Qt keeps its connection's refusals to its debug output: the desktop logs one naming a
// window of that connection's own, not a foreign window gone.
TEST_F(X11QtConnectionTest, LogsRefusalsOnQtsConnectionAsOnOurs)
{
    const CapturedSystemLog log;
    const auto desktop = x11::makeDesktop(connection);
    auto* qt = x11::qtConnection();
    ASSERT_TRUE(qt);
    // The id is drawn from Qt's connection, so the map refusal names a window of Qt's own.
    const xcb_window_t neverMade = xcb_generate_id(qt);
    for (const xcb_window_t window : {xcb_window_t{0x1fffff}, neverMade}) xcb_map_window(qt, window);
    xcb_flush(qt);
    char resource[32];
    std::snprintf(resource, sizeof resource, "(resource 0x%x)", neverMade);
    EXPECT_TRUE(waitOnMain([&] { return log.has("refused request 8 with BadWindow " + std::string(resource)); }));
    // The foreign window's refusal came first: by now it was passed over.
    EXPECT_FALSE(log.has("0x1fffff"));
}

}  // namespace
