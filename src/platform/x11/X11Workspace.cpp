/*
 * Presents X11 clients as running applications grouped by process id, and carries out activate,
 * hide, unhide and close on their windows through EWMH requests. refresh rebuilds apps_ from a
 * fresh client-list snapshot under mutex_. It marks vanished pids terminated and gives each new or
 * relaunched pid a launch number that orders runningApplications; the queries and actions call it
 * first. The front application comes from the ActiveClient listener: followFront writes the pid
 * into the shared Front record and posts changes to the activation observers, and refresh reads
 * that record. Another copy of this application holding the instance lock takes this process's
 * identity and is reached through the lock, not through its windows.
 */
#include "platform/x11/X11Workspace.h"

#include "platform/core/AppIdentity.h"
#include "platform/dispatch/Queue.h"
#include "platform/linux/InstanceLock.h"
#include "platform/x11/X11ApplicationIdentity.h"
#include "platform/x11/X11Ewmh.h"

#include <algorithm>
#include <set>
#include <unistd.h>

namespace x11 {
namespace {

// The code the desktop answers for an application it cannot open.
constexpr long applicationNotFound = -10814;

}  // namespace

X11Workspace::X11Workspace(std::shared_ptr<Connection> connection, std::shared_ptr<ClientFactsCache> clients,
                           std::shared_ptr<ActiveClient> active)
    : connection_(std::move(connection)),
      clientList_(std::move(clients)),
      ownPid_(static_cast<desktop::Pid>(::getpid())),
      front_(std::make_shared<Front>()),
      active_(std::move(active))
{
    // Filled once before the listener is added, so apps_ holds the current clients from the start.
    refresh();
    // The listener holds weak pointers and a copy of observers_, never this. A call that finds the
    // connection or the front record already released does nothing.
    activeListener_ = active_->addListener([weakConnection = std::weak_ptr<Connection>(connection_),
                                            weakFront = std::weak_ptr<Front>(front_),
                                            observers = observers_](xcb_window_t window) {
        const auto connection = weakConnection.lock();
        const auto front = weakFront.lock();
        if (connection && front) followFront(*connection, *front, observers, window);
    });
    active_->readSoon();
}

X11Workspace::~X11Workspace() { active_->removeListener(activeListener_); }

std::optional<desktop::Pid> X11Workspace::otherInstance()
{
    const auto pid = linuxdesktop::InstanceLock::otherLiveHolder(linuxdesktop::InstanceLock::defaultFolder());
    if (!pid) return std::nullopt;
    return static_cast<desktop::Pid>(*pid);
}

desktop::RunningApp X11Workspace::describe(desktop::Pid pid, const std::optional<std::string>& windowClass,
                                           std::optional<desktop::Pid> other)
{
    desktop::RunningApp app;
    app.pid = pid;
    // This process and the lock-holding copy take this application's identity, whatever their
    // windows say.
    if (pid == ownPid_ || pid == other) {
        const auto& identity = core::AppIdentity::current();
        app.bundleIdentifier = identity.bundleIdentifier;
        app.name = identity.name;
        return app;
    }
    const auto executable = executableOf(pid);
    // The window class names the app when there is one. Otherwise the last part of the executable
    // path is used, "/usr/bin/xterm" giving "xterm", and the name is empty when neither is known.
    app.name = windowClass ? *windowClass : executable ? executable->substr(executable->rfind('/') + 1) : "";
    app.bundleIdentifier = applicationIdentifier(pid, windowClass);
    return app;
}

std::vector<ClientFacts> X11Workspace::refresh()
{
    const auto snapshot = clientList_->snapshot();
    auto clients = snapshot->clients;
    // Clients that publish no pid cannot be grouped, and they are left out of the returned list as
    // well.
    std::erase_if(clients, [](const ClientFacts& client) { return !client.pid; });
    // As the activation observers last heard it, so that both tell the same.
    std::optional<desktop::Pid> frontPid;
    {
        std::lock_guard lock(front_->mutex);
        frontPid = front_->pid;
    }
    const auto other = otherInstance();

    struct Seen {
        std::optional<std::string> windowClass;
        bool allHidden = true;
    };
    std::map<desktop::Pid, Seen> seen;
    // In the client list's own order, oldest first, so launches keep their order.
    for (auto it = clients.rbegin(); it != clients.rend(); ++it) {
        auto& entry = seen[*it->pid];
        // The oldest window with a class names the application, which counts as hidden only when
        // every one of its windows is iconified.
        if (!entry.windowClass) entry.windowClass = it->windowClass;
        entry.allHidden = entry.allHidden && it->iconic;
    }
    // This process and the lock holder stay running even with no client windows, and count as
    // shown.
    for (const auto pid : {std::optional<desktop::Pid>(ownPid_), other})
        if (pid && !seen.count(*pid)) seen[*pid].allHidden = false;

    std::lock_guard lock(mutex_);
    for (auto& [pid, app] : apps_)
        if (!seen.count(pid)) {
            // Entries outlive their process and are marked terminated, so application() still
            // answers for them.
            app.info.terminated = true;
            app.info.active = false;
        }
    for (const auto& [pid, entry] : seen) {
        auto found = apps_.find(pid);
        // A pid seen again after its application ended is another launch.
        if (found == apps_.end() || found->second.info.terminated) {
            // launches_ only grows, so a relaunched pid sorts after every application already
            // running.
            found = apps_.insert_or_assign(pid, App{describe(pid, entry.windowClass, other), ++launches_}).first;
        }
        // The lock may name a process only after its windows were seen.
        if (pid == other) found->second.info = describe(pid, entry.windowClass, other);
        found->second.info.hidden = entry.allHidden;
        // Only the pid followFront last recorded is active, so at most one entry is.
        found->second.info.active = pid == frontPid;
    }
    return clients;
}

std::vector<desktop::RunningApp> X11Workspace::runningApplications()
{
    refresh();
    std::vector<const App*> running;
    // Pointers into apps_ are used only under the lock, and the infos are copied out before it is
    // released.
    std::lock_guard lock(mutex_);
    for (const auto& [pid, app] : apps_)
        if (!app.info.terminated) running.push_back(&app);
    std::sort(running.begin(), running.end(), [](const App* a, const App* b) { return a->launchedAt < b->launchedAt; });
    std::vector<desktop::RunningApp> result;
    result.reserve(running.size());
    for (const auto* app : running) result.push_back(app->info);
    return result;
}

desktop::Pid X11Workspace::ownPid() { return ownPid_; }

std::optional<desktop::RunningApp> X11Workspace::application(desktop::Pid pid)
{
    refresh();
    std::lock_guard lock(mutex_);
    const auto found = apps_.find(pid);
    // Terminated entries are found too, with terminated set.
    if (found == apps_.end()) return std::nullopt;
    return found->second.info;
}

std::vector<desktop::RunningApp> X11Workspace::applications(const std::string& bundleIdentifier)
{
    auto result = runningApplications();
    std::erase_if(result, [&](const auto& app) { return app.bundleIdentifier != bundleIdentifier; });
    // The copy that holds the instance lock comes first: it is the one a second copy
    // hands over to.
    if (const auto other = otherInstance())
        std::stable_partition(result.begin(), result.end(), [&](const auto& app) { return app.pid == *other; });
    return result;
}

std::optional<desktop::RunningApp> X11Workspace::frontmostApplication()
{
    // A window manager that names no active window (xmonad) leaves it to the input focus,
    // whose moves between clients only the asks tell of.
    if (clientList_->snapshot()->activeWindow == XCB_WINDOW_NONE) active_->readSoon();
    // Active comes from the front pid as refresh copied it.
    for (auto& app : runningApplications())
        if (app.active) return app;
    return std::nullopt;
}

std::vector<xcb_window_t> X11Workspace::windowsOf(desktop::Pid pid, const std::vector<ClientFacts>& clients,
                                                  bool focusableOnly)
{
    auto& c = *connection_;
    const auto normal = c.atom("_NET_WM_WINDOW_TYPE_NORMAL");
    const auto dialog = c.atom("_NET_WM_WINDOW_TYPE_DIALOG");
    const auto skipTaskbar = c.atom("_NET_WM_STATE_SKIP_TASKBAR");
    const auto above = c.atom("_NET_WM_STATE_ABOVE");
    std::vector<xcb_window_t> windows;
    for (const auto& client : clients) {
        if (client.pid != pid) continue;
        // Floating helpers (our mini windows among them) never take the focus.
        const bool focusable =
            (client.types.empty() || ewmh::listsAtom(client.types, normal) || ewmh::listsAtom(client.types, dialog)) &&
            !ewmh::listsAtom(client.states, skipTaskbar) && !ewmh::listsAtom(client.states, above);
        if (!focusableOnly || focusable) windows.push_back(client.window);
    }
    return windows;
}

void X11Workspace::activateWindow(xcb_window_t window) { ewmh::activate(*connection_, window); }

bool X11Workspace::activate(desktop::Pid pid, desktop::ActivationOptions options)
{
    // Another copy of this application is asked to reopen itself through the instance lock; its
    // windows are not touched.
    if (pid != ownPid_ && pid == otherInstance())
        return linuxdesktop::InstanceLock::sendReopen(linuxdesktop::InstanceLock::defaultFolder());
    const auto clients = refresh();
    auto windows = windowsOf(pid, clients, true);
    // Other applications fall back to any of their windows when none is focusable. Ours does not,
    // so its floating helpers never take the focus.
    if (windows.empty() && pid != ownPid_) windows = windowsOf(pid, clients, false);
    // This process with no windows still counts as activated.
    if (windows.empty()) return pid == ownPid_;
    // Without allWindows only the first listed window is activated.
    if (!options.allWindows) windows.resize(1);
    // Back to front, so the application's front window ends in front and focused.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) activateWindow(*it);
    return true;
}

bool X11Workspace::hide(desktop::Pid pid)
{
    const auto windows = windowsOf(pid, refresh(), false);
    for (const auto window : windows) ewmh::iconify(*connection_, window);
    if (windows.empty()) return false;
    std::lock_guard lock(mutex_);
    // Marked hidden at once; the next refresh sets it again from the windows' iconic state.
    if (const auto found = apps_.find(pid); found != apps_.end()) found->second.info.hidden = true;
    return true;
}

bool X11Workspace::unhide(desktop::Pid pid)
{
    const auto windows = windowsOf(pid, refresh(), false);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) activateWindow(*it);
    return !windows.empty();
}

bool X11Workspace::terminate(desktop::Pid pid)
{
    // This process is never closed through here.
    if (pid == ownPid_) return false;
    const auto windows = windowsOf(pid, refresh(), false);
    // Each window gets a close request. The process is not signalled, and true means only that
    // requests were sent.
    for (const auto window : windows) ewmh::close(*connection_, window);
    return !windows.empty();
}

void X11Workspace::openApplication(const std::string& bundlePath, bool,
                                   std::function<void(std::optional<desktop::Error>)> completion)
{
    const std::string text = "The application \"" + bundlePath + "\" cannot be opened on this desktop.";
    const desktop::Error error{"NSOSStatusErrorDomain", applicationNotFound, text, text};
    // The completion always gets this error, and it is posted to the main queue rather than called
    // from here. The second argument is ignored.
    if (completion) dispatch::main().async([completion = std::move(completion), error] { completion(error); });
}

desktop::Token X11Workspace::addActivationObserver(std::function<void(desktop::Pid)> onActivate)
{
    return observers_.add(std::move(onActivate));
}

void X11Workspace::removeActivationObserver(desktop::Token token) { observers_.remove(token); }

desktop::ActivationPolicy X11Workspace::activationPolicy() { return policy_; }

void X11Workspace::setActivationPolicy(desktop::ActivationPolicy policy) { policy_ = policy; }

void X11Workspace::followFront(Connection& connection, Front& front,
                               const sim::MainQueueObservers<desktop::Pid>& observers, xcb_window_t active)
{
    std::optional<desktop::Pid> pid;
    // The pid is read for the active window itself rather than taken from the snapshot.
    if (active != XCB_WINDOW_NONE)
        if (const auto facts = readClientFacts(connection, {active}); !facts.empty() && facts[0]) pid = facts[0]->pid;
    {
        std::lock_guard lock(front.mutex);
        // Recorded even when there is no pid, so refresh shows no active application while no
        // window is active.
        front.pid = pid;
        // Observers hear only a change to a new pid. The sequence A, then none, then A again posts
        // A just once.
        if (!pid || front.lastActivated == pid) return;
        front.lastActivated = pid;
    }
    // Posted after the lock is released.
    observers.post(*pid);
}

}  // namespace x11
