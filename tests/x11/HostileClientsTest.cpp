#include "platform/x11/X11ClientFactsCache.h"
#include "support/X11Client.h"
#include "x11/GlimraOnDesktop.h"
#include "x11/TestDisplay.h"
#include "x11/X11ServiceFixture.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::GlimraOnDesktop, testsupport::TempDir, testsupport::TestDisplay, testsupport::X11Client,
    testsupport::clickMiddleOf, testsupport::goneFromScreen, testsupport::movePointer, testsupport::occurrences,
    testsupport::openTestDisplay, testsupport::readFile, testsupport::runTool, testsupport::statusButtonOf,
    testsupport::visibleWindowsOf, testsupport::waitForNewWindow, testsupport::waitUntil;
using Clock = std::chrono::steady_clock;

// User and system time the process has spent, in seconds (/proc/PID/stat).
double cpuSecondsOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // After the name: state is field 3, utime 14, stime 15.
    for (int i = 3; i < 14; ++i) fields >> field;
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

double residentMegabytesOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

struct RootList {
    unsigned long root = 0;
    std::size_t length = 0;
    // The id on top; 0 without a list.
    unsigned long front = 0;
};

// The root, the length of the client list on it and its front.
RootList rootClientList()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owner(c, xcb_disconnect);
    RootList list;
    if (xcb_connection_has_error(c)) return list;
    list.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_CLIENT_LIST_STACKING";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    if (!atom) return list;
    auto* property =
        xcb_get_property_reply(c, xcb_get_property(c, 0, list.root, atom->atom, XCB_ATOM_ANY, 0, 0), nullptr);
    if (property) list.length = property->bytes_after / 4;
    std::free(property);
    if (list.length > 0)
        property = xcb_get_property_reply(
            c, xcb_get_property(c, 0, list.root, atom->atom, XCB_ATOM_ANY, std::uint32_t(list.length - 1), 1), nullptr);
    if (list.length > 0 && property && xcb_get_property_value_length(property) == 4)
        list.front = *static_cast<const std::uint32_t*>(xcb_get_property_value(property));
    if (list.length > 0) std::free(property);
    std::free(atom);
    return list;
}

// _NET_ACTIVE_WINDOW; 0 without one.
unsigned long activeWindow()
{
    const std::string out = runTool({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
    const auto hash = out.find("# ");
    return hash == std::string::npos ? 0 : std::strtoul(out.c_str() + hash + 2, nullptr, 16);
}

// Whether the client list names the one window above the other.
bool stacksAbove(unsigned long upper, unsigned long lower)
{
    std::istringstream list(runTool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}));
    std::vector<unsigned long> bottomToTop;
    for (std::string word; list >> word;)
        if (word.rfind("0x", 0) == 0) bottomToTop.push_back(std::strtoul(word.c_str(), nullptr, 16));
    const auto upperAt = std::find(bottomToTop.begin(), bottomToTop.end(), upper);
    const auto lowerAt = std::find(bottomToTop.begin(), bottomToTop.end(), lower);
    return upperAt != bottomToTop.end() && lowerAt != bottomToTop.end() && upperAt > lowerAt;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow memory: only what the flood adds counts. Its quarantine keeps what
// was freed for a while, so a list read again each second would pass for growth: glimra runs
// with a small one. Its checks make every step dearer, and the whole list of 100,000 ids is
// read at each change, so that made-up ids cannot push real clients out.
constexpr bool countsGrowthOnly = true;
constexpr double largestCpuShare = 0.50;
std::map<std::string, std::string> measuredEnvironment()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return {{"ASAN_OPTIONS", std::string(options ? options : "") + ":quarantine_size_mb=8"}};
}
#else
constexpr bool countsGrowthOnly = false;
// Each change of the list is read whole, and how many changes a second arrive is the
// server's pace: 12-20 % of a core were measured on machines whose server keeps up. A
// flood that stalls the application costs a whole core.
constexpr double largestCpuShare = 0.30;
std::map<std::string, std::string> measuredEnvironment() { return {}; }
#endif
constexpr double largestMegabytes = 100;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// From a click on the status button to its menu on screen, the tools' own time included;
// Escape then closes the menu. None when no menu opened.
std::optional<double> menuOpeningSeconds(pid_t pid, unsigned long statusButton)
{
    const auto shown = visibleWindowsOf(pid);
    const auto clicked = Clock::now();
    clickMiddleOf(statusButton);
    const unsigned long menu = waitForNewWindow(pid, shown, 5);
    const double seconds = secondsSince(clicked);
    runTool({"xdotool", "key", "Escape"});
    if (menu == 0 || !goneFromScreen(pid, menu)) return std::nullopt;
    return seconds;
}

// Another client rewrites the root's client list with 100,000 made-up ids each second,
// the root's own among them, and a window claims glimra's pid: glimra stays light, takes
// neither the root nor the impostor for what they pretend, and answers at once.
TEST(X11HostileClients, AFloodedClientListAndAWindowClaimingOurPidStallNothing)
{
    X11Client impostor({"xclock", "-update", "1", "-geometry", "164x164+300+300"});
    const unsigned long impostorWindow = impostor.waitForWindow("XClock");
    ASSERT_NE(impostorWindow, 0u);

    GlimraOnDesktop glimra({}, measuredEnvironment());
    ASSERT_TRUE(glimra.ready()) << glimra.err();
    const pid_t pid = glimra.pid();
    runTool({"xprop", "-id", std::to_string(impostorWindow), "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
             std::to_string(pid)});
    const unsigned long statusButton = statusButtonOf(pid);
    ASSERT_NE(statusButton, 0u);
    const std::vector<unsigned long> before = visibleWindowsOf(pid);
    // What this machine takes to answer with a window, tools included, before the flood: the
    // flood may not slow an answer by a second.
    const auto calmSeconds = menuOpeningSeconds(pid, statusButton);
    ASSERT_TRUE(calmSeconds) << "the status menu did not open";

    X11Client flood({GLIMRA_CLIENT_LIST_FLOOD, "100000"});
    ASSERT_TRUE(waitUntil([] { return rootClientList().length >= 100000; })) << "the flood did not begin";
    const unsigned long root = rootClientList().root;
    // The pointer rests where only the root lies under it.
    ASSERT_TRUE(movePointer(900, 800));
    std::this_thread::sleep_for(std::chrono::seconds(2));

    const auto start = Clock::now();
    const double cpuAtStart = cpuSecondsOf(pid);
    const double megabytesAtStart = residentMegabytesOf(pid);
    double peakMegabytes = megabytesAtStart;
    const auto watch = [&](double untilSeconds) {
        while (secondsSince(start) < untilSeconds) {
            peakMegabytes = std::max(peakMegabytes, residentMegabytesOf(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    };
    watch(8);

    // The impostor is the only window SIGUSR2 can mirror.
    const auto signalled = Clock::now();
    glimra.process().signal(SIGUSR2);
    const unsigned long mini = glimra.waitForNewPictureWindow(before, 10);
    const double mirrorSeconds = secondsSince(signalled);
    EXPECT_NE(mini, 0u) << "SIGUSR2 took the window that claims glimra's pid for glimra's own";
    EXPECT_LT(mirrorSeconds, *calmSeconds + 1.0)
        << "SIGUSR2 mirrored after " << mirrorSeconds << " s, against " << *calmSeconds << " s for the calm menu";

    const auto menuSeconds = menuOpeningSeconds(pid, statusButton);
    EXPECT_TRUE(menuSeconds) << "the status menu did not open and close during the flood";
    EXPECT_LT(menuSeconds.value_or(5), *calmSeconds + 1.0)
        << "the status menu opened after " << menuSeconds.value_or(5) << " s, against " << *calmSeconds
        << " s before the flood";
    ASSERT_TRUE(movePointer(900, 800));

    watch(15);
    const double cpuShare = (cpuSecondsOf(pid) - cpuAtStart) / secondsSince(start);
    EXPECT_LT(cpuShare, largestCpuShare) << "glimra used " << cpuShare * 100 << " % of a core";
    EXPECT_LT(peakMegabytes - (countsGrowthOnly ? megabytesAtStart : 0), largestMegabytes)
        << "glimra grew from " << megabytesAtStart << " to " << peakMegabytes << " MB";
    EXPECT_EQ(glimra.log().find("悬停命中: 窗口#" + std::to_string(root) + " "), std::string::npos)
        << "the root was taken for a client";
    EXPECT_NE(glimra.err().find("ids that are no clients; they are passed over"), std::string::npos) << glimra.err();

    flood.end();
    EXPECT_EQ(glimra.quit(), 0) << glimra.err();
}

// The ⌥⌘P hot key mirrors the focused window's front-most window.
unsigned long mirrorFrontWindow(GlimraOnDesktop& glimra)
{
    const auto before = visibleWindowsOf(glimra.pid());
    runTool({"xdotool", "key", "super+alt+p"});
    return glimra.waitForNewPictureWindow(before);
}

bool mirrored(GlimraOnDesktop& glimra, unsigned long window)
{
    return glimra.log().find(" 窗口#" + std::to_string(window) + " ") != std::string::npos;
}

// 5,000 made-up ids on top of the root's client list push no real window out: the hot key
// still finds the focused terminal and mirrors it.
TEST(X11HostileClients, MadeUpIdsInFrontOfTheClientListHideNoWindow)
{
    X11Client term({"xterm", "-geometry", "40x12+100+100"});
    const unsigned long window = term.waitForWindow("XTerm");
    ASSERT_NE(window, 0u);
    GlimraOnDesktop glimra;
    ASSERT_TRUE(glimra.ready()) << glimra.err();
    runTool({"xdotool", "windowactivate", "--sync", std::to_string(window)});

    X11Client flood({GLIMRA_CLIENT_LIST_FLOOD, "5000", "front"});
    ASSERT_TRUE(waitUntil([] { return rootClientList().front == 5000; })) << "the flood did not begin";
    EXPECT_NE(mirrorFrontWindow(glimra), 0u) << glimra.log();
    EXPECT_TRUE(mirrored(glimra, window)) << glimra.log();
    EXPECT_EQ(glimra.log().find("读不到前台应用"), std::string::npos) << glimra.log();

    flood.end();
    EXPECT_EQ(glimra.quit(), 0) << glimra.err();
}

// A clock that claims the focused terminal's pid and stands over it is not taken for the
// terminal's window: the server says which process made it.
TEST(X11HostileClients, AWindowClaimingTheFocusedTerminalsPidIsNotMirroredForIt)
{
    X11Client term({"xterm", "-geometry", "40x12+100+100"});
    const unsigned long window = term.waitForWindow("XTerm");
    ASSERT_NE(window, 0u);
    X11Client liar({"xclock", "-update", "1", "-geometry", "164x164+150+150"});
    const unsigned long liarWindow = liar.waitForWindow("XClock");
    ASSERT_NE(liarWindow, 0u);
    runTool({"xprop", "-id", std::to_string(liarWindow), "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
             std::to_string(term.pid())});
    GlimraOnDesktop glimra;
    ASSERT_TRUE(glimra.ready()) << glimra.err();

    // The clock on top, the focus given to the terminal under it without raising it.
    runTool({"xdotool", "windowactivate", std::to_string(liarWindow)});
    ASSERT_TRUE(waitUntil([&] { return stacksAbove(liarWindow, window); })) << "the clock is not over the terminal";
    runTool({"xdotool", "windowfocus", "--sync", std::to_string(window)});
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == window; })) << "the terminal has no focus";
    ASSERT_TRUE(stacksAbove(liarWindow, window)) << "the terminal came over the clock";
    EXPECT_NE(mirrorFrontWindow(glimra), 0u) << glimra.log();
    EXPECT_TRUE(mirrored(glimra, window)) << glimra.log();
    EXPECT_FALSE(mirrored(glimra, liarWindow)) << glimra.log();

    EXPECT_EQ(glimra.quit(), 0) << glimra.err();
}

// A client rewriting a property that is never read, as fast as the server takes it, costs
// the client list not one request; a property that is read is read again.
TEST(X11HostileClients, AFloodOfAnUnreadPropertyMakesTheClientListReadNothing)
{
    const auto connection = openTestDisplay();
    ASSERT_TRUE(connection);
    x11::ClientFactsCache cache(connection);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owner(c, xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(c, window);
    xcb_flush(c);
    ASSERT_TRUE(waitUntil([&] {
        const auto clients = cache.snapshot()->clients;
        return std::any_of(clients.begin(), clients.end(), [&](const auto& facts) { return facts.window == window; });
    }));

    // The root's desktop written again, behind the rewrites: once the cache has heard of it
    // and taken it, it has taken every rewrite before it.
    const xcb_atom_t desktop = connection->atom("_NET_CURRENT_DESKTOP");
    const auto desktopsHeard = std::make_shared<std::atomic<int>>(0);
    const auto handler = connection->addEventHandler([desktop, desktopsHeard](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == desktop)
            ++*desktopsHeard;
    });
    int desktopsWritten = 0;
    const auto requestsAfter = [&](xcb_atom_t property, int rewrites) {
        const unsigned int before = xcb_no_operation(connection->xcb()).sequence;
        for (std::uint32_t i = 0; i < std::uint32_t(rewrites); ++i)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8, 4, &i);
        xcb_change_property(c, XCB_PROP_MODE_APPEND, screen->root, desktop, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        xcb_flush(c);
        const int written = ++desktopsWritten;
        EXPECT_TRUE(waitUntil([&] { return *desktopsHeard >= written; }));
        cache.snapshot();
        return xcb_no_operation(connection->xcb()).sequence - before;
    };

    // Once the window manager has done with the new window, the desktop alone costs this.
    unsigned int quiet = 0;
    ASSERT_TRUE(waitUntil([&] {
        const unsigned int last = quiet;
        quiet = requestsAfter(connection->atom("GLIMRA_TEST_NOISE"), 0);
        return quiet == last;
    }));
    EXPECT_EQ(requestsAfter(connection->atom("GLIMRA_TEST_NOISE"), 5000), quiet);
    EXPECT_GT(requestsAfter(XCB_ATOM_WM_NAME, 1), quiet);
    connection->removeEventHandler(handler);
}

// A window manager that puts the mark for attention back as soon as a panel has it taken
// away: each panel asks a few times, then leaves it, rather than spin with the manager.
TEST(X11HostileClients, APanelGivesUpOnAMarkForAttentionTheWindowManagerKeepsPuttingBack)
{
    TempDir scratch;
    const std::string managerLog = scratch.path() + "/manager";
    TestDisplay display("1280x800x24", {GLIMRA_ATTENTION_MARKING_WM, managerLog}, false);
    ASSERT_TRUE(display.ready());
    X11Client clock({"xclock", "-update", "1", "-geometry", "164x164+300+300"});
    ASSERT_NE(clock.waitForWindow("XClock"), 0u);
    GlimraOnDesktop glimra;
    ASSERT_TRUE(glimra.ready()) << glimra.err();
    const unsigned long button = statusButtonOf(glimra.pid());
    ASSERT_NE(button, 0u);
    const auto said = [&](const std::string& what, unsigned long window) {
        return occurrences(readFile(managerLog), what + " " + std::to_string(window) + "\n");
    };
    ASSERT_TRUE(waitUntil([&] { return said("removal", button) >= 3; })) << readFile(managerLog);

    // Glimra has long read the mark the third removal brought back once it maps a mini window.
    const auto before = visibleWindowsOf(glimra.pid());
    glimra.process().signal(SIGUSR2);
    const unsigned long mini = glimra.waitForNewPictureWindow(before, 10);
    ASSERT_NE(mini, 0u) << glimra.log();
    ASSERT_TRUE(waitUntil([&] { return said("mapped", mini) > 0; }));
    EXPECT_EQ(said("removal", button), 3u) << readFile(managerLog);
    EXPECT_EQ(glimra.quit(), 0) << glimra.err();
}

}  // namespace
