/*
 * Tests the window list that x11::X11WindowServer builds on a live test display. The windows come
 * from real clients (xclock, xterm, xeyes) and from windows the test makes on its own connection.
 * Each test opens the display, builds a server sharing a ClientFactsCache over the same
 * connection, starts its clients and then changes stacking, titles, geometry or root properties
 * through xdotool, xprop or raw xcb calls followed by a flush. The window manager and X server act
 * asynchronously, so every expectation about the list is polled through waitUntil rather than read
 * once. The helpers take independent measures from xwininfo and xprop, so the list's bounds are
 * compared against the tools' own figures.
 */
#include "platform/desktop/GlobalSpace.h"
#include "platform/x11/X11ClientFacts.h"
#include "platform/x11/X11Frames.h"
#include "platform/x11/X11Text.h"
#include "platform/x11/X11WindowServer.h"

#include "support/X11Client.h"
#include "x11/CapturedSystemLog.h"
#include "x11/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <map>
#include <sstream>

namespace {

using desktop::WindowListOption;
using testsupport::runTool;
using testsupport::waitUntil;
using testsupport::X11Client;

// Returns the list, or an empty vector when windowList yields nothing, so callers inside waitUntil
// lambdas keep polling instead of dereferencing an empty optional. A failed call still records a
// non-fatal failure; EXPECT is used because ASSERT cannot appear in a function that returns a
// value.
std::vector<desktop::WindowInfo> listOf(x11::X11WindowServer& server, WindowListOption option = WindowListOption::all,
                                        desktop::WindowID relativeTo = 0)
{
    auto list = server.windowList(option, relativeTo);
    EXPECT_TRUE(list);
    return list ? *list : std::vector<desktop::WindowInfo>{};
}

// Counts text as valid when repairedUtf8 hands it back unchanged.
bool isValidUtf8(const std::string& text) { return x11::repairedUtf8(text) == text; }

// "NAME: value" lines of xwininfo.
std::map<std::string, long> windowInfoOf(unsigned long window)
{
    // Each line is split at its first colon, the key loses its leading spaces, and the value is
    // parsed with stol, which skips leading whitespace. For example, "  Width: 180" gives
    // {"Width", 180}. A repeated key keeps its last value.
    std::map<std::string, long> values;
    std::istringstream lines(runTool({"xwininfo", "-id", std::to_string(window)}));
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto key = line.substr(0, colon);
        key.erase(0, key.find_first_not_of(' '));
        // Values that do not start with a number make stol throw; such lines are dropped, so at()
        // on a missing key throws later.
        try {
            values[key] = std::stol(line.substr(colon + 1));
        } catch (const std::exception&) {
        }
    }
    return values;
}

// left, right, top, bottom
std::vector<long> frameExtentsOf(unsigned long window)
{
    // When the property is unset, xprop prints no '=', and the empty result makes callers wait.
    // Otherwise the comma-separated numbers after '=' are parsed in order.
    const auto text = runTool({"xprop", "-id", std::to_string(window), "_NET_FRAME_EXTENTS"});
    std::vector<long> extents;
    const auto equals = text.find('=');
    if (equals == std::string::npos) return extents;
    std::istringstream values(text.substr(equals + 1));
    for (std::string value; std::getline(values, value, ',');) extents.push_back(std::stol(value));
    return extents;
}

TEST(X11WindowList, ListsFrontToBackAndFollowsARaise)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    x11::X11WindowServer server(connection, std::make_shared<x11::ClientFactsCache>(connection));
    X11Client clock({"xclock", "-update", "1"});
    X11Client term({"xterm"});
    const auto clockWindow = clock.waitForWindow("XClock");
    const auto termWindow = term.waitForWindow("XTerm");
    ASSERT_NE(clockWindow, 0u);
    ASSERT_NE(termWindow, 0u);

    // xclock takes no focus: it is raised, not activated.
    runTool({"xdotool", "windowraise", std::to_string(clockWindow)});
    // onScreenOnly is ordered front to back, so index 0 is the topmost window; both windows are
    // checked so that another window in between would also fail.
    ASSERT_TRUE(waitUntil([&] {
        const auto list = listOf(server, WindowListOption::onScreenOnly);
        return x11test::indexOf(list, clockWindow) == 0 && x11test::indexOf(list, termWindow) == 1;
    }));
    // Activating the terminal must put it above the clock, reversing the order seen after the
    // raise.
    x11test::activate(termWindow);
    ASSERT_TRUE(waitUntil([&] {
        const auto list = listOf(server, WindowListOption::onScreenOnly);
        return x11test::indexOf(list, termWindow) == 0 && x11test::indexOf(list, clockWindow) == 1;
    }));

    // The reference window itself is left out of the relative queries: above the clock only the
    // terminal stands, and below the terminal only the clock.
    const auto above = listOf(server, WindowListOption::onScreenAboveWindow, clockWindow);
    EXPECT_EQ(x11test::indexOf(above, termWindow), 0);
    EXPECT_EQ(x11test::indexOf(above, clockWindow), -1);
    const auto below = listOf(server, WindowListOption::onScreenBelowWindow, termWindow);
    EXPECT_EQ(x11test::indexOf(below, clockWindow), 0);
    EXPECT_EQ(x11test::indexOf(below, termWindow), -1);
    // includingWindow yields exactly the one named window, with its owner, layer, on-screen state
    // and opacity filled in.
    const auto only = listOf(server, WindowListOption::includingWindow, clockWindow);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].number, clockWindow);
    EXPECT_EQ(only[0].ownerName, "XClock");
    EXPECT_EQ(only[0].ownerPid, clock.pid());
    EXPECT_EQ(only[0].layer, desktop::level::normal);
    EXPECT_EQ(only[0].isOnscreen, true);
    EXPECT_EQ(only[0].alpha, 1.0);
    // A relative query naming a window the list does not hold gives an empty list, not a failure,
    // because listOf also checks that the optional was returned.
    EXPECT_TRUE(listOf(server, WindowListOption::onScreenAboveWindow, 0x1234567).empty());

    // Iconified: still listed, no longer on screen.
    runTool({"xdotool", "windowminimize", std::to_string(clockWindow)});
    // entryOf is dereferenced here, so the iconified clock must stay in the full list while
    // leaving the onScreenOnly one.
    EXPECT_TRUE(waitUntil([&] { return x11test::entryOf(listOf(server), clockWindow)->isOnscreen == false; }));
    EXPECT_EQ(x11test::indexOf(listOf(server, WindowListOption::onScreenOnly), clockWindow), -1);
}

TEST(X11WindowList, AClientWithoutItsOwnPidIsOwnedByTheProcessTheServerNames)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    x11::X11WindowServer server(connection, std::make_shared<x11::ClientFactsCache>(connection));
    X11Client eyes({"xeyes"});
    const auto window = eyes.waitForWindow("XEyes");
    ASSERT_NE(window, 0u);
    // Precondition: xprop prints no '=', so xeyes has set no _NET_WM_PID and the pid can only come
    // from what the X server knows about the client's connection.
    ASSERT_EQ(runTool({"xprop", "-id", std::to_string(window), "_NET_WM_PID"}).find('='), std::string::npos);

    const auto entry = x11test::entryOf(listOf(server), window);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->ownerPid, eyes.pid());
    EXPECT_EQ(entry->ownerName, "XEyes");
}

TEST(X11WindowList, BoundsAreTheWindowAsSeenWithItsDecorations)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    x11::X11WindowServer server(connection, std::make_shared<x11::ClientFactsCache>(connection));
    X11Client clock({"xclock", "-update", "1", "-geometry", "180x160+300+200"});
    const auto window = clock.waitForWindow("XClock");
    ASSERT_NE(window, 0u);
    std::vector<long> extents;
    // The window manager writes the extents after mapping; the assignment inside the lambda keeps
    // the last four values read.
    ASSERT_TRUE(waitUntil([&] { return (extents = frameExtentsOf(window)).size() == 4; }));
    EXPECT_GT(extents[2], 0) << "openbox draws a title bar";

    const auto client = windowInfoOf(window);
    // The client area is grown by the extents. For example, a client at (301, 224) of 180x160 with
    // extents 1, 1, 24, 4 gives (300, 200) of 182x188.
    const core::Rect expected(
        client.at("Absolute upper-left X") - extents[0], client.at("Absolute upper-left Y") - extents[2],
        client.at("Width") + extents[0] + extents[1], client.at("Height") + extents[2] + extents[3]);
    const auto entry = x11test::entryOf(listOf(server), window);
    ASSERT_TRUE(entry && entry->bounds);
    EXPECT_EQ(*entry->bounds, expected);
    // In global points: the primary monitor's top-left is the origin, whatever the root's.
    desktop::globalSpace().setMonitors({{core::Rect(100, 50, 1820, 1030), 1}});
    const auto shifted = x11test::entryOf(listOf(server), window);
    desktop::globalSpace().setMonitors({});
    ASSERT_TRUE(shifted && shifted->bounds);
    EXPECT_EQ(*shifted->bounds, expected.offsetBy(-100, -50));

    // The frame window the window manager made is exactly what the bounds describe.
    const auto frame = x11::frameWindow(*connection, static_cast<xcb_window_t>(window));
    ASSERT_NE(frame, XCB_WINDOW_NONE);
    EXPECT_NE(frame, window);
    const auto frameInfo = windowInfoOf(frame);
    EXPECT_EQ(core::Rect(frameInfo.at("Absolute upper-left X"), frameInfo.at("Absolute upper-left Y"),
                         frameInfo.at("Width"), frameInfo.at("Height")),
              expected);
}

TEST(X11WindowList, TitlesAreAlwaysValidUtf8)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    x11::X11WindowServer server(connection, std::make_shared<x11::ClientFactsCache>(connection));
    // xterm sets WM_NAME as COMPOUND_TEXT, in Latin-1 and UTF-8 segments here.
    const std::string title = "Grüße ✓";
    X11Client term({"xterm", "-T", title});
    const auto window = static_cast<xcb_window_t>(term.waitForWindow("XTerm"));
    ASSERT_NE(window, 0u);
    // The decoded WM_NAME must equal the UTF-8 source title; this waits for the list to pick up
    // the title as xterm finished setting it.
    ASSERT_TRUE(waitUntil([&] { return x11test::entryOf(listOf(server), window)->name == title; }));
    // A UTF-8 _NET_WM_NAME (format 8u) must take precedence over the WM_NAME that xterm set.
    runTool({"xprop", "-id", std::to_string(window), "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME", "窗口 ✓"});
    ASSERT_TRUE(waitUntil([&] { return x11test::entryOf(listOf(server), window)->name == "窗口 ✓"; }));

    // A title of bytes that are not UTF-8 is repaired, not passed on.
    auto* c = connection->xcb();
    // 0xff and 0xfe never occur in UTF-8, and the trailing 0xc3 is a lead byte with no
    // continuation byte.
    const std::string broken = "bad \xff\xfe title \xc3";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection->atom("_NET_WM_NAME"),
                        connection->atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(broken.size()), broken.data());
    // Without a flush the request could sit in the connection's buffer while the list is polled.
    connection->flush();
    ASSERT_TRUE(waitUntil([&] {
        const auto name = x11test::entryOf(listOf(server), window)->name;
        // The wait looks for the ASCII middle, which survives repair, so it knows the new property
        // was read before the repaired result is checked.
        return name && name->find(" title ") != std::string::npos;
    }));
    const auto repaired = *x11test::entryOf(listOf(server), window)->name;
    EXPECT_TRUE(isValidUtf8(repaired));
    EXPECT_EQ(repaired.rfind("bad ", 0), 0u);

    // Without _NET_WM_NAME, WM_NAME of type STRING is Latin-1.
    xcb_delete_property(c, window, connection->atom("_NET_WM_NAME"));
    // The single byte 0xe9 is é in Latin-1 and must come out as its two-byte UTF-8 form.
    const std::string latin1 = "caf\xe9";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(latin1.size()), latin1.data());
    connection->flush();
    EXPECT_TRUE(waitUntil([&] { return x11test::entryOf(listOf(server), window)->name == "café"; }));
}

TEST(X11WindowList, ATinyWindowAndOneThatVanishesAreHandled)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    x11::X11WindowServer server(connection, std::make_shared<x11::ClientFactsCache>(connection));
    // The 1x1 window is made on the test's own connection, so its owner is this process.
    x11test::OwnClientWindow tiny(*connection, 1, 1);
    const auto window = tiny.id();
    ASSERT_TRUE(
        waitUntil([&] { return x11test::entryOf(listOf(server, WindowListOption::onScreenOnly), window).has_value(); }));
    const auto entry = x11test::entryOf(listOf(server), window);
    ASSERT_TRUE(entry->bounds);
    // Only a lower bound is checked, since the window manager may add decorations around the
    // window.
    EXPECT_GE(entry->bounds->width(), 1);
    EXPECT_GE(entry->bounds->height(), 1);
    EXPECT_FALSE(entry->name);
    EXPECT_EQ(entry->ownerPid, ::getpid()) << "the X server knows the connection's process";
    // The result is not checked here; the capture only has to complete for a 1x1 window.
    server.windowImage(window, desktop::ImageResolution::best);

    // Gone between the list and the questions about it.
    tiny.destroy();
    connection->flush();
    // The facts come back one per id, in the order given: the destroyed window yields an empty
    // entry, while the root in the same batch still yields one.
    const auto facts = x11::readClientFacts(*connection, {window, connection->root()});
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_FALSE(facts[0]);
    EXPECT_TRUE(facts[1]);
    EXPECT_EQ(x11::frameWindow(*connection, window), XCB_WINDOW_NONE);
    EXPECT_FALSE(server.windowImage(window));
    // The list may briefly still hold the vanished window, so its removal is awaited.
    EXPECT_TRUE(waitUntil([&] { return listOf(server, WindowListOption::includingWindow, window).empty(); }));
}

// Any client may write what the window manager writes: frame extents no screen could
// hold are bounded by the screen, and with no client list at all (no window manager) the
// mapped top-level windows are listed, which one line says once.
TEST(X11WindowList, WhatAnyClientMayWriteIsNotTakenAtItsWord)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    // The log is captured before the server is built, so every line the server writes is counted.
    const testsupport::CapturedSystemLog log;
    x11::X11WindowServer server(connection, std::make_shared<x11::ClientFactsCache>(connection));
    X11Client clock({"xclock", "-update", "1", "-geometry", "180x160+300+200"});
    const auto window = clock.waitForWindow("XClock");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitUntil([&] { return frameExtentsOf(window).size() == 4; }));

    // All four extents are set to the largest 32-bit cardinal, a value no screen could hold.
    runTool({"xprop", "-id", std::to_string(window), "-f", "_NET_FRAME_EXTENTS", "32cccc", "-set", "_NET_FRAME_EXTENTS",
             "4294967295,4294967295,4294967295,4294967295"});
    const double screenWidth = connection->screen()->width_in_pixels;
    const double screenHeight = connection->screen()->height_in_pixels;
    std::optional<desktop::WindowInfo> entry;
    ASSERT_TRUE(waitUntil([&] {
        entry = x11test::entryOf(listOf(server), window);
        // A width beyond the screen proves the forged extents were read, not the window manager's
        // earlier ones.
        return entry && entry->bounds && entry->bounds->width() > screenWidth;
    })) << "the claimed extents were not read";
    // With the 180x160 client, these bounds allow left plus right up to two screen widths and top
    // plus bottom up to two screen heights, far below what the raw values would give.
    EXPECT_LE(entry->bounds->width(), 180 + 2 * screenWidth);
    EXPECT_LE(entry->bounds->height(), 160 + 2 * screenHeight);

    const auto stackingAtom = connection->atom("_NET_CLIENT_LIST_STACKING");
    const auto stacking = connection->cardinals(connection->root(), stackingAtom, XCB_ATOM_WINDOW);
    ASSERT_FALSE(stacking.empty());
    // Neither the root nor a made-up id is a client, and a client is listed once.
    auto padded = stacking;
    // The appended entries are the root, an id no client was given here, and a second copy of the
    // clock window.
    padded.insert(padded.end(), {connection->root(), 0x7ffff0u, static_cast<std::uint32_t>(window)});
    xcb_change_property(connection->xcb(), XCB_PROP_MODE_REPLACE, connection->root(), stackingAtom, XCB_ATOM_WINDOW, 32,
                        static_cast<std::uint32_t>(padded.size()), padded.data());
    connection->flush();
    // The size must fall back to the original count: the root and the unknown id are dropped, and
    // the duplicate clock is listed once.
    ASSERT_TRUE(waitUntil([&] { return listOf(server).size() == stacking.size(); })) << listOf(server).size();
    EXPECT_FALSE(x11test::entryOf(listOf(server), connection->root()));
    EXPECT_FALSE(x11test::entryOf(listOf(server), 0x7ffff0u));

    // Removing the stacking list makes the server list the mapped children of the root; under a
    // window manager these are frames, so the frame appears in place of the client.
    xcb_delete_property(connection->xcb(), connection->root(), stackingAtom);
    connection->flush();
    const auto frame = x11::frameWindow(*connection, static_cast<xcb_window_t>(window));
    ASSERT_TRUE(waitUntil([&] { return x11test::entryOf(listOf(server), frame).has_value(); }))
        << "without a window manager's list the mapped top-level windows are listed";
    const auto list = listOf(server);
    EXPECT_FALSE(x11test::entryOf(list, connection->root()));
    EXPECT_EQ(x11test::entryOf(list, frame)->isOnscreen, true);
    const auto lines = log.lines();
    // The fallback was polled many times, yet its warning must appear exactly once.
    const auto told = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("no window manager lists the clients") != std::string::npos;
    });
    EXPECT_EQ(told, 1);

    // Restoring the stacking list brings the client back and leaves the root as the window manager
    // had it for later tests.
    xcb_change_property(connection->xcb(), XCB_PROP_MODE_REPLACE, connection->root(), stackingAtom, XCB_ATOM_WINDOW, 32,
                        static_cast<std::uint32_t>(stacking.size()), stacking.data());
    connection->flush();
    EXPECT_TRUE(waitUntil([&] { return x11test::entryOf(listOf(server), window).has_value(); }));
}

// What the list keeps of a client follows it: a move of its frame, a new title, its
// unmapping; not a pid it writes, as the server names the process that made it.
TEST(X11WindowList, WhatIsKeptOfAClientFollowsItsChanges)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    x11::X11WindowServer server(connection, std::make_shared<x11::ClientFactsCache>(connection));
    X11Client clock({"xclock", "-update", "1", "-geometry", "180x160+300+200"});
    const auto window = clock.waitForWindow("XClock");
    ASSERT_NE(window, 0u);
    const auto id = std::to_string(window);
    std::optional<desktop::WindowInfo> entry;
    ASSERT_TRUE(waitUntil([&] { return (entry = x11test::entryOf(listOf(server), window)) && entry->bounds; }));
    const auto before = *entry->bounds;

    runTool({"xdotool", "windowmove", "--sync", id, "700", "500"});
    EXPECT_TRUE(waitUntil([&] {
        entry = x11test::entryOf(listOf(server), window);
        // The new origin must show with the old size, so the wait passes only when the move itself
        // was seen.
        return entry && entry->bounds && entry->bounds->origin.x != before.origin.x && entry->bounds->size == before.size;
    })) << "the list kept the old place";
    runTool({"xprop", "-id", id, "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME", "Renamed"});
    EXPECT_TRUE(waitUntil([&] { return x11test::entryOf(listOf(server), window)->name == "Renamed"; }));
    // The forged pid is written before the rename, so once "Claimed" shows, the list has re-read
    // the window after the pid changed and the pid check below is meaningful.
    runTool({"xprop", "-id", id, "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID", "4321"});
    runTool({"xprop", "-id", id, "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME", "Claimed"});
    EXPECT_TRUE(waitUntil([&] { return x11test::entryOf(listOf(server), window)->name == "Claimed"; }));
    EXPECT_EQ(x11test::entryOf(listOf(server), window)->ownerPid, clock.pid());
    runTool({"xdotool", "windowunmap", "--sync", id});
    EXPECT_TRUE(waitUntil([&] {
        const auto gone = x11test::entryOf(listOf(server), window);
        // After unmapping, an entry may still be present but off screen, or already dropped.
        return !gone || gone->isOnscreen == false;
    }));

    // Withdrawn (as an application hides to its tray), it is dropped from the window
    // manager's list and lives on until it is destroyed.
    EXPECT_TRUE(waitUntil([&] { return !x11test::entryOf(listOf(server), window); }));
    // A withdrawn but living window is unlisted, not destroyed, and mapping it again makes it
    // listed and alive.
    EXPECT_EQ(server.windowPresence(window), desktop::WindowPresence::unlisted);
    runTool({"xdotool", "windowmap", "--sync", id});
    EXPECT_TRUE(waitUntil([&] { return server.windowPresence(window) == desktop::WindowPresence::listedAlive; }));
    clock.end();
    EXPECT_TRUE(waitUntil([&] { return server.windowPresence(window) == desktop::WindowPresence::destroyed; }));
}

// Only untyped, normal and dialog windows stand on the normal layer, where the catalog
// looks; a type of one desktop's own is passed over for the standard one behind it.
TEST(X11WindowList, OnlyOrdinaryWindowsStandOnTheNormalLayer)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    auto& c = *connection;
    x11::X11WindowServer server(connection, std::make_shared<x11::ClientFactsCache>(connection));
    // Each window's types, comma-separated.
    const std::vector<std::string> ordinary = {"", "NORMAL", "DIALOG", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE,NORMAL"};
    const std::vector<std::string> floating = {"NOTIFICATION",  "UTILITY", "TOOLBAR", "MENU", "POPUP_MENU",
                                               "DROPDOWN_MENU", "TOOLTIP", "COMBO",   "DND",  "SPLASH,NORMAL"};
    for (const bool floats : {false, true}) {
        for (const std::string& types : floats ? floating : ordinary) {
            std::vector<xcb_atom_t> atoms;
            std::istringstream names(types);
            for (std::string name; std::getline(names, name, ',');)
                atoms.push_back(c.atom(name[0] == '_' ? name : "_NET_WM_WINDOW_TYPE_" + name));
            const x11test::OwnClientWindow window(c, 200, 120, [&](xcb_window_t id) {
                xcb_change_property(c.xcb(), XCB_PROP_MODE_REPLACE, id, c.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                                    32, static_cast<std::uint32_t>(atoms.size()), atoms.data());
            });
            std::optional<desktop::WindowInfo> entry;
            EXPECT_TRUE(waitUntil([&] { return (entry = x11test::entryOf(listOf(server), window.id())).has_value(); }));
            // When no entry was found, nullopt is compared, so the case fails instead of
            // dereferencing; streaming types names the failing case.
            EXPECT_EQ(entry ? entry->layer : std::nullopt, floats ? desktop::level::floating : desktop::level::normal)
                << types;
        }
    }
}

}  // namespace
