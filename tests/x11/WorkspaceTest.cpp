/*
 * Tests the X11 workspace against a live test display by launching real X clients (xeyes, xclock,
 * xterm, sleep). They ask the workspace which applications run, how each is identified, and which
 * is frontmost, and have it activate, hide, unhide and terminate them. Each test builds its own
 * connection, client cache and workspace. Because the X server and window manager answer
 * asynchronously, the tests poll with waitUntil or waitRealTime rather than checking once. The
 * activation test installs a thread scheduler so notices reach this thread's main queue, and
 * removes it again at its end.
 */
#include "platform/x11/X11Workspace.h"

#include "platform/core/AppIdentity.h"
#include "platform/dispatch/MainWait.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/ThreadScheduler.h"
#include "platform/linux/InstanceLock.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11WindowServer.h"

#include "support/X11Client.h"
#include "x11/TestDisplay.h"
#include "x11/WindowTestSupport.h"
#include "x11/X11ServiceFixture.h"

#include <gtest/gtest.h>

#include <QSysInfo>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

using testsupport::runTool;
using testsupport::waitUntil;
using testsupport::X11Client;

// Scans the workspace's running list for the pid and gives nullopt when no entry matches, so a
// test can check both presence and absence.
std::optional<desktop::RunningApp> runningEntry(x11::X11Workspace& workspace, pid_t pid)
{
    for (auto& app : workspace.runningApplications())
        if (app.pid == pid) return app;
    return std::nullopt;
}

std::string executableOf(pid_t pid)
{
    char target[4096];
    // readlink writes no terminating zero, so the string is cut at the returned length; a failure
    // (-1) gives an empty string. The identifiers below are "x11:" followed by this path.
    const auto length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "";
}

bool isOnScreen(x11::X11WindowServer& server, unsigned long window)
{
    const auto list = server.windowList(desktop::WindowListOption::all);
    // A failed window list and a window missing from it both count as off screen.
    const auto entry = list ? x11test::entryOf(*list, window) : std::nullopt;
    return entry && entry->isOnscreen == true;
}

TEST(X11Workspace, AnApplicationIsTheClientsOfOneProcessAndThisProcessIsAlwaysOne)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    x11::X11Workspace workspace(connection, std::make_shared<x11::ClientFactsCache>(connection),
                                std::make_shared<x11::ActiveClient>(connection));
    X11Client eyes({"xeyes"});
    X11Client clock({"xclock", "-update", "1"});
    X11Client secondClock({"xclock", "-update", "1"});
    ASSERT_NE(eyes.waitForWindow("XEyes"), 0u);
    ASSERT_NE(clock.waitForWindow("XClock"), 0u);
    ASSERT_NE(secondClock.waitForWindow("XClock"), 0u);

    // The test process opens no window of its own, yet it must still be listed.
    const auto own = runningEntry(workspace, ::getpid());
    ASSERT_TRUE(own) << "listed without any window";
    EXPECT_EQ(workspace.ownPid(), ::getpid());
    EXPECT_EQ(own->bundleIdentifier, core::AppIdentity::current().bundleIdentifier);
    EXPECT_FALSE(own->bundlePath);

    const auto eyesApp = runningEntry(workspace, eyes.pid());
    ASSERT_TRUE(eyesApp) << "found by the X server's record of its pid";
    EXPECT_EQ(eyesApp->name, "XEyes");
    EXPECT_EQ(eyesApp->bundleIdentifier, "x11:" + executableOf(eyes.pid()));
    // Two processes of one program are two applications with one identifier.
    const auto clocks = workspace.applications("x11:" + executableOf(clock.pid()));
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_NE(clocks[0].pid, clocks[1].pid);

    // Its windows gone, an application is terminated, and no longer running.
    const auto eyesPid = eyes.pid();
    eyes.end();
    // application(pid) is dereferenced here: after the process ends it must still answer for the
    // pid, marked terminated, instead of returning nothing.
    EXPECT_TRUE(waitUntil([&] { return workspace.application(eyesPid)->terminated; }));
    EXPECT_FALSE(runningEntry(workspace, eyesPid));
}

TEST(X11Workspace, TheCopyThatHoldsTheInstanceLockCarriesThisApplicationsIdentifier)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    x11::X11Workspace workspace(connection, std::make_shared<x11::ClientFactsCache>(connection),
                                std::make_shared<x11::ActiveClient>(connection));
    // Another live process named as the holder in the lock file, as QLockFile writes it.
    X11Client holder({"sleep", "60"});
    const auto folder = linuxdesktop::InstanceLock::defaultFolder();
    // prepareFolder yields an error only on failure, hence the check that it yields none.
    ASSERT_FALSE(linuxdesktop::InstanceLock::prepareFolder(folder));
    {
        // The lock file names the sleep process's pid, so the workspace must count it as a copy of
        // this application even though it runs another program.
        std::ofstream lock(linuxdesktop::InstanceLock(folder).lockPath());
        lock << holder.pid() << "\nglimra\n" << QSysInfo::machineHostName().toStdString() << "\n";
    }
    const auto& identifier = core::AppIdentity::current().bundleIdentifier;
    const auto copies = workspace.applications(identifier);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].pid, holder.pid()) << "the holder first: a second copy hands over to it";
    EXPECT_EQ(copies[1].pid, ::getpid());

    // Once it has gone it is no copy of ours any more.
    const auto holderPid = holder.pid();
    holder.end();
    // With the holder gone only this process remains, although the lock file still names the ended
    // pid until it is removed below.
    EXPECT_EQ(workspace.applications(identifier).size(), 1u);
    EXPECT_TRUE(workspace.application(holderPid)->terminated);
    // Removes the lock file so later tests see no stale holder.
    std::remove(linuxdesktop::InstanceLock(folder).lockPath().c_str());
}

TEST(X11Workspace, TheFrontmostApplicationFollowsActivation)
{
    // The notices run on this thread's main queue, whoever touched dispatch first.
    dispatch::install(std::make_shared<dispatch::ThreadScheduler>());
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    const auto clients = std::make_shared<x11::ClientFactsCache>(connection);
    x11::X11Workspace workspace(connection, clients, std::make_shared<x11::ActiveClient>(connection));
    X11Client first({"xterm"});
    const auto firstWindow = first.waitForWindow("XTerm");
    X11Client second({"xterm"});
    const auto secondWindow = second.waitForWindow("XTerm");
    ASSERT_NE(firstWindow, 0u);
    ASSERT_NE(secondWindow, 0u);
    std::vector<desktop::Pid> notices;
    const auto token = workspace.addActivationObserver([&](desktop::Pid pid) { notices.push_back(pid); });

    x11test::activate(firstWindow);
    // Several notices may arrive, so only the latest one is compared with the expected pid.
    EXPECT_TRUE(dispatch::waitRealTime([&] { return !notices.empty() && notices.back() == first.pid(); }, 10));
    EXPECT_EQ(workspace.frontmostApplication().value_or(desktop::RunningApp{}).pid, first.pid());
    EXPECT_TRUE(workspace.application(first.pid())->active);

    EXPECT_TRUE(workspace.activate(second.pid()));
    EXPECT_TRUE(dispatch::waitRealTime([&] { return !notices.empty() && notices.back() == second.pid(); }, 10));
    EXPECT_EQ(workspace.frontmostApplication().value_or(desktop::RunningApp{}).pid, second.pid());
    EXPECT_FALSE(workspace.application(first.pid())->active);
    // Where the window manager names no active window (xmonad), the focus does, for both.
    xcb_delete_property(connection->xcb(), connection->root(), connection->atom("_NET_ACTIVE_WINDOW"));
    connection->flush();
    ASSERT_TRUE(waitUntil([&] { return clients->snapshot()->activeWindow == XCB_WINDOW_NONE; }));
    EXPECT_TRUE(workspace.application(second.pid())->active);
    workspace.removeActivationObserver(token);

    // activate answers false for a pid that belongs to no listed application.
    EXPECT_FALSE(workspace.activate(0x7ffffff0)) << "no such application";
    std::optional<desktop::Error> error;
    // Only that the callback arrives is checked, not whether it carries an error.
    workspace.openApplication("/usr/bin/xterm", true, [&](std::optional<desktop::Error> answer) { error = answer; });
    EXPECT_TRUE(dispatch::waitRealTime([&] { return error.has_value(); }, 5));
    dispatch::install(nullptr);
}

// On a display of its own without a window manager, where the focus moving from one client
// to another tells the root nothing.
class X11WorkspaceWithoutWindowManager : public testsupport::X11ServiceTest {
protected:
    // TearDown runs before the display member is destroyed, so the connection closes while its
    // display still exists.
    void TearDown() override { connection.reset(); }  // before its display goes
    // The empty program list starts no window manager on this display.
    testsupport::TestDisplay display{"800x600x24", std::vector<std::string>{}};
};

// An ask of the frontmost application reads the focus anew, once for window control too.
TEST_F(X11WorkspaceWithoutWindowManager, TheFrontmostApplicationIsReadAlsoForWindowControl)
{
    const auto services = x11::makeDesktop(connection);
    X11Client first({"xterm"});
    X11Client second({"xterm"});
    bool heard = false;
    desktop::Token observer = 0;
    services->accessibility->createObserver(
        second.pid(), [&](const auto&, const auto&) { heard = true; }, observer);
    services->accessibility->addNotification(observer, desktop::Accessibility::applicationElement(second.pid()),
                                             desktop::ax::focusedWindowChanged);
    const auto front = [&] { return services->workspace->frontmostApplication().value_or(desktop::RunningApp{}); };
    // Each xterm in turn takes the focus through xdotool. No root property changes here, so
    // frontmostApplication must read the focus itself to follow it.
    for (auto* client : {&first, &second}) {
        runTool({"xdotool", "windowfocus", "--sync", std::to_string(client->waitForWindow("XTerm"))});
        EXPECT_TRUE(waitOnMain([&] { return front().pid == client->pid(); }));
    }
    // The observer registered for the second xterm's focusedWindowChanged must also hear of the
    // focus arriving there.
    EXPECT_TRUE(waitOnMain([&] { return heard; }));
}

TEST(X11Workspace, HidesUnhidesAndTerminatesAnApplication)
{
    const auto connection = x11test::openTestDisplay();
    ASSERT_TRUE(connection);
    const auto clients = std::make_shared<x11::ClientFactsCache>(connection);
    x11::X11Workspace workspace(connection, clients, std::make_shared<x11::ActiveClient>(connection));
    x11::X11WindowServer server(connection, clients);
    X11Client term({"xterm"});
    const auto window = term.waitForWindow("XTerm");
    ASSERT_NE(window, 0u);

    ASSERT_TRUE(workspace.hide(term.pid()));
    // Hiding is carried out by the server, so the window is polled until the window list reports
    // it off screen.
    EXPECT_TRUE(waitUntil([&] { return !isOnScreen(server, window); }));
    EXPECT_TRUE(workspace.application(term.pid())->hidden);

    ASSERT_TRUE(workspace.unhide(term.pid()));
    EXPECT_TRUE(waitUntil([&] { return isOnScreen(server, window); }));
    EXPECT_FALSE(workspace.application(term.pid())->hidden);

    // terminate refuses the pid of this very process.
    EXPECT_FALSE(workspace.terminate(::getpid())) << "never asks itself to quit";
    ASSERT_TRUE(workspace.terminate(term.pid()));
    EXPECT_TRUE(waitUntil([&] { return workspace.application(term.pid())->terminated; }));
    // Once the application is terminated, hide answers false for it.
    EXPECT_FALSE(workspace.hide(term.pid()));
}

}  // namespace
