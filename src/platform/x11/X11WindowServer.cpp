/*
 * Answers the desktop layer's window queries on X11 and manages this process's own windows among
 * the other clients. stackedEntries merges a client-facts snapshot with the registered own windows
 * into one front-to-back list; windowList filters that list, and windowPresence and windowImage
 * look windows up in it. WindowLifetimes supplies whether a window was destroyed and which life of
 * its id it is. Own windows live in own_ under mutex_, keyed by their X id or by a counter. A
 * registration, a level change or a map calls restackOwnWindows, which stacks floating windows
 * through the window manager, or directly for override-redirect ones. The event handler keeps the
 * override-redirect cache current and clears a registration's X window once the server destroys
 * it.
 */
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/X11Reply.h"

#include "platform/core/AppIdentity.h"
#include "platform/desktop/GlobalSpace.h"
#include "platform/dispatch/Queue.h"
#include "platform/x11/X11ClientFacts.h"
#include "platform/x11/X11EventMask.h"
#include "platform/x11/X11Ewmh.h"
#include "platform/x11/X11Frames.h"
#include "platform/x11/X11InputShape.h"
#include "platform/x11/X11WindowImage.h"

#include <algorithm>
#include <unistd.h>

namespace x11 {
namespace {

// The layer of the desktop's background window, under everything.
constexpr long desktopLayer = -2147483623;
// The _NET_WM_DESKTOP value by which EWMH puts a client on all desktops.
constexpr std::uint32_t onEveryDesktop = 0xFFFFFFFF;

// Shown when either side is unknown, when the client is on every desktop, or when the numbers
// match: desktop 2 with current 0 is not shown, but desktop 2 with no current desktop known is.
bool onShownDesktop(const ClientFacts& fact, std::optional<std::uint32_t> current)
{
    return !fact.desktop || !current || *fact.desktop == onEveryDesktop || *fact.desktop == *current;
}

// Notifications, menus, tooltips, toolbars and the like float over the application
// windows and are no window to mirror: a layer of their own keeps them out of the
// catalog. A window without a type, or typed normal or dialog, is an ordinary one.
class WindowTypes {
public:
    explicit WindowTypes(Connection& c)
        : ordinary_{c.atom("_NET_WM_WINDOW_TYPE_NORMAL"), c.atom("_NET_WM_WINDOW_TYPE_DIALOG")},
          floating_{c.atom("_NET_WM_WINDOW_TYPE_NOTIFICATION"), c.atom("_NET_WM_WINDOW_TYPE_UTILITY"),
                    c.atom("_NET_WM_WINDOW_TYPE_TOOLBAR"),      c.atom("_NET_WM_WINDOW_TYPE_MENU"),
                    c.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU"),   c.atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"),
                    c.atom("_NET_WM_WINDOW_TYPE_TOOLTIP"),      c.atom("_NET_WM_WINDOW_TYPE_COMBO"),
                    c.atom("_NET_WM_WINDOW_TYPE_DND"),          c.atom("_NET_WM_WINDOW_TYPE_SPLASH")}
    {
    }

    // In the client's order of preference; a type of one desktop's own (KDE's) that
    // others do not know is passed over for the standard one behind it.
    bool ordinary(const std::vector<xcb_atom_t>& types) const
    {
        // The first type found in either list decides. [an unknown KDE type, DIALOG] reads as
        // ordinary and [MENU, NORMAL] as floating. A list with none of them, an empty one
        // included, falls through to true.
        for (const auto type : types) {
            if (ewmh::listsAtom(ordinary_, type)) return true;
            if (ewmh::listsAtom(floating_, type)) return false;
        }
        return true;
    }

private:
    const std::vector<xcb_atom_t> ordinary_, floating_;
};

// A registration without an X window holds 0 here, which is XCB_WINDOW_NONE, so it matches no
// client's window.
xcb_window_t nativeOf(const desktop::OwnWindowState& state) { return static_cast<xcb_window_t>(state.nativeWindow); }

}  // namespace

X11WindowServer::X11WindowServer(std::shared_ptr<Connection> connection, std::shared_ptr<ClientFactsCache> clients)
    : connection_(std::move(connection)), clients_(std::move(clients)), lifetimes_(connection_)
{
    // Events reach onEvent through the connection; every member it reads or writes is taken under
    // mutex_.
    handler_ = connection_->addEventHandler([this](const xcb_generic_event_t& event) { onEvent(event); });
}

X11WindowServer::~X11WindowServer() { connection_->removeEventHandler(handler_); }

std::vector<X11WindowServer::Entry> X11WindowServer::stackedEntries(std::optional<desktop::WindowID> only)
{
    auto& c = *connection_;
    // One window is what the periodic checks ask about (the source alive check, the
    // source poll): it is answered from what is known. A whole list is what a user's
    // action reads (a hot key, the menu), which must hold the windows the server told of.
    const auto snapshot = only ? clients_->currentSnapshot() : clients_->snapshot();
    const auto& facts = snapshot->clients;
    const auto current = snapshot->currentDesktop;
    // Atoms are looked up on each call. The dock and desktop types mark the desktop elements that
    // windowList can leave out.
    const auto dock = c.atom("_NET_WM_WINDOW_TYPE_DOCK");
    const auto desktopType = c.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    const auto above = c.atom("_NET_WM_STATE_ABOVE");
    const WindowTypes windowTypes(c);
    // Every entry of this process carries this pid and the app's own name in place of the client's
    // class.
    const desktop::Pid ownPid = ::getpid();
    const std::string& ownName = core::AppIdentity::current().name;

    std::map<desktop::WindowID, OwnWindow> own;
    {
        std::lock_guard lock(mutex_);
        // A copy, so the lock is not held while the list is built. Entries are erased from it as
        // they are matched, leaving only the own windows the client list did not show.
        own = own_;
    }
    std::vector<Entry> entries;
    entries.reserve(facts.size() + own.size());
    for (const auto& fact : facts) {
        // A client whose X window belongs to one of our registrations is reported under the
        // registration number, so a caller holding that number finds it.
        const auto mine = std::find_if(own.begin(), own.end(),
                                       [&](const auto& held) { return nativeOf(held.second.state) == fact.window; });
        // With only set, a client is kept only when its reported number is the one asked for. A
        // non-matching own registration is also dropped from own, so it does not come back among
        // the unlisted windows below.
        if (only && *only != (mine != own.end() ? mine->first : fact.window)) {
            if (mine != own.end()) own.erase(mine);
            continue;
        }
        Entry entry;
        auto& info = entry.info;
        info.number = fact.window;
        // The server's pixel bounds are turned into global coordinates, for our own windows as
        // well.
        info.bounds = desktop::globalSpace().toGlobal(fact.pixels);
        info.isOnscreen = fact.viewable && !fact.iconic && onShownDesktop(fact, current);
        info.sharingState = 1;
        // Our own windows take their name, level and alpha from the registered state, but keep the
        // bounds and on-screen state the server reported above.
        if (mine != own.end()) {
            info.number = mine->first;
            info.ownerPid = ownPid;
            if (!ownName.empty()) info.ownerName = ownName;
            info.name = mine->second.state.title;
            info.layer = mine->second.state.level;
            info.alpha = mine->second.state.alpha;
            own.erase(mine);
            entries.push_back(std::move(entry));
            continue;
        }
        if (fact.pid) info.ownerPid = *fact.pid;
        info.ownerName = fact.windowClass;
        info.name = fact.title;
        // Desktop type outranks dock, and both outrank the above state and the window type, so a
        // dock that also asks to stay above keeps the dock level.
        entry.desktopElement = ewmh::listsAtom(fact.types, dock) || ewmh::listsAtom(fact.types, desktopType);
        info.layer = ewmh::listsAtom(fact.types, desktopType) ? desktopLayer
                     : ewmh::listsAtom(fact.types, dock)      ? desktop::level::dock
                     : ewmh::listsAtom(fact.states, above) || !windowTypes.ordinary(fact.types)
                         ? desktop::level::floating
                         : desktop::level::normal;
        // A client without an opacity property counts as fully opaque.
        info.alpha = fact.opacity.value_or(1.0);
        entries.push_back(std::move(entry));
    }

    // Our windows the window manager does not list (unmapped, unmanaged, or without an X
    // window) stand where their level puts them, the latest raised first.
    std::vector<std::pair<desktop::WindowID, OwnWindow>> unlisted(own.begin(), own.end());
    // Highest level first and, within a level, latest raised first, so each insertion point below
    // only moves forward through entries.
    std::stable_sort(unlisted.begin(), unlisted.end(), [](const auto& a, const auto& b) {
        if (a.second.state.level != b.second.state.level) return a.second.state.level > b.second.state.level;
        return a.second.raisedAt > b.second.raisedAt;
    });
    auto insertAt = entries.begin();
    for (const auto& [number, window] : unlisted) {
        if (only && *only != number) continue;
        Entry entry;
        auto& info = entry.info;
        info.number = number;
        info.ownerPid = ownPid;
        if (!ownName.empty()) info.ownerName = ownName;
        info.name = window.state.title;
        info.layer = window.state.level;
        info.bounds = window.state.frame;
        info.isOnscreen = window.state.visible;
        info.alpha = window.state.alpha;
        info.sharingState = 1;
        // Each goes in before the first entry whose layer is lower than its level, that is after
        // every entry at its level or above. Listed windows therefore stay in front of unlisted
        // ones at the same level, and an entry with no layer counts as 0.
        insertAt = std::find_if(insertAt, entries.end(),
                                [&](const Entry& other) { return other.info.layer.value_or(0) < window.state.level; });
        // Resuming after the inserted entry keeps the next own window, which is at the same or a
        // lower level, behind it.
        insertAt = std::next(entries.insert(insertAt, std::move(entry)));
    }
    return entries;
}

std::optional<std::vector<desktop::WindowInfo>> X11WindowServer::windowList(desktop::WindowListOption option,
                                                                            desktop::WindowID relativeTo,
                                                                            bool excludeDesktopElements)
{
    using Option = desktop::WindowListOption;
    std::vector<desktop::WindowInfo> list;
    bool passedRelative = false;
    // For includingWindow only the asked window is built. Every other option walks the whole
    // front-to-back list.
    for (auto& entry : stackedEntries(option == Option::includingWindow ? std::optional(relativeTo) : std::nullopt)) {
        const bool isRelative = entry.info.number == relativeTo;
        if (option == Option::includingWindow) {
            // includingWindow yields just that window; when it is absent, the loop ends with an
            // empty list.
            if (isRelative) return std::vector<desktop::WindowInfo>{std::move(entry.info)};
            continue;
        }
        if (isRelative) passedRelative = true;
        // Above means in front of the relative window, so the walk stops on reaching it and leaves
        // it out.
        if (option == Option::onScreenAboveWindow && passedRelative) break;
        const bool onScreen = entry.info.isOnscreen.value_or(false);
        // all takes every entry, on screen or not. Below takes only on-screen entries after the
        // relative window, never the window itself.
        const bool wanted = option == Option::all ||
                            (onScreen && (option == Option::onScreenOnly || option == Option::onScreenAboveWindow ||
                                          (option == Option::onScreenBelowWindow && passedRelative && !isRelative)));
        if (wanted && !(excludeDesktopElements && entry.desktopElement)) list.push_back(std::move(entry.info));
    }
    // Relative to a window that does not exist, nothing is above or below it.
    if ((option == Option::onScreenAboveWindow || option == Option::onScreenBelowWindow) && !passedRelative)
        list.clear();
    return list;
}

desktop::WindowPresence X11WindowServer::windowPresence(desktop::WindowID window)
{
    {
        std::lock_guard lock(mutex_);
        // A registration counts as listed even while its X window is unmapped or gone, and it is
        // never put to the lifetimes tracker.
        if (own_.count(window)) return desktop::WindowPresence::listed;
    }
    // The first ask about a window only sends the question. It reads as alive until a later call
    // finds BadWindow, or a DestroyNotify is heard.
    if (lifetimes_.destroyed(static_cast<xcb_window_t>(window))) return desktop::WindowPresence::destroyed;
    // The current snapshot, not a fresh read, so the periodic checks make no round trip here.
    const auto snapshot = clients_->currentSnapshot();
    const auto& clients = snapshot->clients;
    const auto fact =
        std::find_if(clients.begin(), clients.end(), [&](const ClientFacts& client) { return client.window == window; });
    if (fact == clients.end()) return desktop::WindowPresence::unlisted;
    return onShownDesktop(*fact, snapshot->currentDesktop) ? desktop::WindowPresence::listedAlive
                                                           : desktop::WindowPresence::otherWorkspace;
}

desktop::WindowLife X11WindowServer::windowLife(desktop::WindowID window)
{
    // Stays the same while the tracker keeps the window. An id reused by a newly created window
    // gets a number never given before.
    return lifetimes_.life(static_cast<xcb_window_t>(window));
}

double X11WindowServer::scaleOf(xcb_window_t frame)
{
    // One round trip reads the frame's geometry, and the frame's centre picks the monitor.
    const auto geometry = connection_->answer(xcb_get_geometry_reply, xcb_get_geometry(connection_->xcb(), frame));
    const auto monitors = desktop::globalSpace().monitors();
    // Without geometry the first monitor's scale is used; with no monitors at all, 1.0.
    if (!geometry || monitors.empty()) return monitors.empty() ? 1.0 : monitors.front().scale;
    // A frame at (100, 50) sized 200 by 100 has its centre at (200, 100).
    const core::Point centre{geometry->x + geometry->width / 2.0, geometry->y + geometry->height / 2.0};
    for (const auto& monitor : monitors)
        if (monitor.pixels.contains(centre)) return monitor.scale;
    // A centre that falls on no monitor uses the first one.
    return monitors.front().scale;
}

desktop::PixelBufferRef X11WindowServer::windowImage(desktop::WindowID window, desktop::ImageResolution resolution)
{
    desktop::OwnWindowGrab grab;
    std::optional<core::Rect> ownFrame;
    bool visible = false;
    {
        // The grab, frame and visibility are copied under the lock, so the grab later runs without
        // it. A window that is not ours leaves ownFrame empty.
        std::lock_guard lock(mutex_);
        if (const auto found = own_.find(window); found != own_.end()) {
            grab = found->second.grab;
            ownFrame = found->second.state.frame;
            visible = found->second.state.visible;
        }
    }
    // Our own windows draw themselves, also where no X server composites them.
    if (ownFrame) {
        if (!visible) return nullptr;
        // Native pixels per global unit across the frame: an 800-wide frame spanning 1600 native
        // pixels gives 2.0. The max keeps a zero-width frame from dividing by zero.
        const double scale = resolution == desktop::ImageResolution::best
                                 ? desktop::globalSpace().toNative(*ownFrame).width() / std::max(1.0, ownFrame->width())
                                 : 1.0;
        // A registration without a grab has no image.
        return grab ? grab(scale) : nullptr;
    }
    // Other windows are captured from their window-manager frame, and without a frame there is no
    // image.
    const auto frame = frameWindow(*connection_, window);
    if (frame == XCB_WINDOW_NONE) return nullptr;
    const double scale = resolution == desktop::ImageResolution::best ? scaleOf(frame) : 1.0;
    return x11::windowImage(*connection_, frame, scale);
}

desktop::WindowID X11WindowServer::registerOwnWindow(const desktop::OwnWindowState& state, desktop::OwnWindowGrab grab,
                                                     desktop::OwnWindowEventSink, desktop::OwnWindowMoved)
{
    desktop::WindowID number = 0;
    {
        std::lock_guard lock(mutex_);
        // The X window's id when no other registration holds it (a widget registered
        // again before its last registration ended).
        number = state.nativeWindow && !own_.count(nativeOf(state)) ? nativeOf(state) : nextUnbackedNumber_++;
        // Stamped with the next raise count, so a new registration is the latest raised at its
        // level. No native id is recorded as gone.
        own_[number] = OwnWindow{state, std::move(grab), ++raiseCount_, {}, XCB_WINDOW_NONE};
    }
    // The watch, the input pass-through and the restack run after the lock is released;
    // restackOwnWindows takes mutex_ itself.
    watch(state);
    if (state.nativeWindow && state.ignoresMouseEvents) letPointerThroughFrame(*connection_, nativeOf(state), true);
    restackOwnWindows();
    return number;
}

void X11WindowServer::updateOwnWindow(desktop::WindowID window, const desktop::OwnWindowState& newState)
{
    bool newNative = false, leftAbove = false, restack = false, inputChanged = false;
    auto state = newState;
    {
        std::lock_guard lock(mutex_);
        const auto found = own_.find(window);
        if (found == own_.end()) return;
        // A widget that reports an X window already heard destroyed is taken as having none, so
        // the dead id is neither watched nor stacked again.
        if (nativeOf(state) == found->second.gone) state.nativeWindow = 0;
        auto& old = found->second.state;
        newNative = state.nativeWindow != old.nativeWindow;
        // Only a window that was above normal and no longer is has its above state cleared.
        // Raising above normal is left to restackOwnWindows.
        leftAbove = state.nativeWindow && old.level > desktop::level::normal && state.level <= desktop::level::normal;
        // Moves and fades come often and change no stacking.
        restack = newNative || state.level != old.level || (state.visible && !old.visible);
        inputChanged = newNative || state.ignoresMouseEvents != old.ignoresMouseEvents;
        // The whole new state is stored, frame and visibility included, even when nothing is sent
        // to the server.
        old = state;
    }
    if (newNative) watch(state);
    if (inputChanged && state.nativeWindow)
        letPointerThroughFrame(*connection_, nativeOf(state), state.ignoresMouseEvents);
    if (leftAbove) ewmh::setAbove(*connection_, nativeOf(state), false);
    if (restack) restackOwnWindows();
}

void X11WindowServer::orderOwnWindowFront(desktop::WindowID window)
{
    xcb_window_t native = XCB_WINDOW_NONE;
    {
        std::lock_guard lock(mutex_);
        const auto found = own_.find(window);
        if (found == own_.end()) return;
        // The raise count orders floating windows in restackOwnWindows and unlisted ones in
        // stackedEntries.
        found->second.raisedAt = ++raiseCount_;
        // Windows at normal level or below are raised through the window manager. Floating ones
        // are ordered only by the restack that follows.
        if (found->second.state.level <= desktop::level::normal) native = nativeOf(found->second.state);
    }
    if (native != XCB_WINDOW_NONE) ewmh::restack(*connection_, native, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE);
    restackOwnWindows();
}

void X11WindowServer::makeOwnWindowKey(desktop::WindowID window)
{
    xcb_window_t native = XCB_WINDOW_NONE;
    {
        std::lock_guard lock(mutex_);
        const auto found = own_.find(window);
        if (found == own_.end()) return;
        const auto& state = found->second.state;
        // Mini windows and other floating helpers never take the focus.
        if (state.level == desktop::level::normal && !state.title.empty()) native = nativeOf(state);
    }
    if (native != XCB_WINDOW_NONE) ewmh::activate(*connection_, native);
}

void X11WindowServer::unregisterOwnWindow(desktop::WindowID window)
{
    std::lock_guard lock(mutex_);
    // Only the registration goes; nothing is sent to the server.
    own_.erase(window);
}

void X11WindowServer::onOwnWindowDestroyed(desktop::WindowID window, desktop::OwnWindowDestroyed destroyed)
{
    std::lock_guard lock(mutex_);
    // Kept only while the registration exists. forgetDestroyed posts it when the window's X window
    // is destroyed.
    if (const auto found = own_.find(window); found != own_.end()) found->second.destroyed = std::move(destroyed);
}

void X11WindowServer::restackOwnWindows()
{
    std::vector<std::pair<desktop::OwnWindowState, std::uint64_t>> floating;
    {
        std::lock_guard lock(mutex_);
        // Only visible registrations that have an X window and sit above normal level take part.
        for (const auto& [number, window] : own_)
            if (window.state.nativeWindow && window.state.visible && window.state.level > desktop::level::normal)
                floating.emplace_back(window.state, window.raisedAt);
    }
    // Lowest level first and, within a level, earliest raised first, so the loop below works from
    // the bottom up.
    std::sort(floating.begin(), floating.end(), [](const auto& a, const auto& b) {
        if (a.first.level != b.first.level) return a.first.level < b.first.level;
        return a.second < b.second;
    });
    auto& c = *connection_;
    // Bottom up, each above the one before: the last ends in front. The window manager
    // stacks the windows it manages; windows that bypass it are raised here, above them.
    xcb_window_t below = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> natives;
    for (const auto& entry : floating) natives.push_back(nativeOf(entry.first));
    const auto bypassing = bypassWindowManager(natives);
    std::vector<xcb_window_t> unmanaged;
    for (std::size_t i = 0; i < natives.size(); ++i) {
        const auto native = natives[i];
        // A window whose attributes could not be read is left out of both passes.
        if (!bypassing[i]) continue;
        // Override-redirect windows bypass the window manager and are raised directly after this
        // loop.
        if (*bypassing[i]) {
            unmanaged.push_back(native);
            continue;
        }
        // Managed windows go into the window manager's above layer, and each is then chained above
        // the previous managed one.
        ewmh::setAbove(c, native, true);
        // The bottom one stays where the above layer puts it: a raise that names no
        // sibling reads to some window managers (icewm) as a request for attention.
        if (below != XCB_WINDOW_NONE) ewmh::restack(c, native, below, XCB_STACK_MODE_ABOVE);
        below = native;
    }
    // A stack-mode configure with no sibling puts a window on top of its siblings. The last one,
    // at the highest level and latest raised, therefore ends in front.
    for (const auto window : unmanaged) {
        const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c.xcb(), window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    }
    // The configure requests are only buffered until this flush.
    if (!unmanaged.empty()) c.flush();
}

std::vector<std::optional<bool>> X11WindowServer::bypassWindowManager(const std::vector<xcb_window_t>& windows)
{
    // An entry stays empty when the window is neither cached nor answered.
    std::vector<std::optional<bool>> bypassing(windows.size());
    std::vector<std::size_t> unknown;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if (const auto known = overrideRedirect_.find(windows[i]); known != overrideRedirect_.end())
                bypassing[i] = known->second;
            else
                unknown.push_back(i);
        }
    }
    if (unknown.empty()) return bypassing;
    auto* xcb = connection_->xcb();
    // All asked before any answer is awaited: one round trip.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (const auto i : unknown) cookies.push_back(xcb_get_window_attributes(xcb, windows[i]));
    // Answers are awaited one by one. The lock is taken only to write the cache, never while
    // waiting.
    for (std::size_t k = 0; k < unknown.size(); ++k) {
        const auto attributes = connection_->answer(xcb_get_window_attributes_reply, cookies[k]);
        if (!attributes) continue;
        bypassing[unknown[k]] = attributes->override_redirect != 0;
        std::lock_guard lock(mutex_);
        // A map or configure notice heard meanwhile is newer.
        overrideRedirect_.emplace(windows[unknown[k]], attributes->override_redirect != 0);
    }
    return bypassing;
}

void X11WindowServer::watch(const desktop::OwnWindowState& state)
{
    if (!state.nativeWindow) return;
    // The window manager takes stacking requests only for windows it manages: the map
    // tells when ours is.
    addEventMask(*connection_, nativeOf(state), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void X11WindowServer::forgetDestroyed(xcb_window_t window)
{
    desktop::OwnWindowDestroyed destroyed;
    {
        std::lock_guard lock(mutex_);
        // The cached attribute goes for every destroyed window, ours or not, so a reused id is
        // read afresh.
        overrideRedirect_.erase(window);
        const auto ours = std::find_if(own_.begin(), own_.end(),
                                       [&](const auto& entry) { return nativeOf(entry.second.state) == window; });
        if (ours == own_.end()) return;
        // Until the widget names its next window, if it gets one, there is none to stack.
        ours->second.state.nativeWindow = 0;
        // gone keeps the dead id so that updateOwnWindow can refuse it if the widget names it
        // again.
        ours->second.gone = window;
        destroyed = ours->second.destroyed;
    }
    // The callback is copied out and runs later on the main queue, outside mutex_, with the dead
    // window's id.
    if (destroyed) dispatch::main().async([destroyed, window] { destroyed(window); });
}

void X11WindowServer::onEvent(const xcb_generic_event_t& event)
{
    // The high bit of response_type marks an event another client sent, and masking it counts
    // those events too.
    const auto type = event.response_type & 0x7f;
    if (type == XCB_DESTROY_NOTIFY) {
        forgetDestroyed(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        return;
    }
    if (type == XCB_CONFIGURE_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        std::lock_guard lock(mutex_);
        // Only windows already cached are updated; others are read when first needed.
        if (const auto known = overrideRedirect_.find(notify.window); known != overrideRedirect_.end())
            known->second = notify.override_redirect != 0;
        return;
    }
    if (type != XCB_MAP_NOTIFY) return;
    const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
    const auto window = map.window;
    bool ignoresMouse = false;
    {
        std::lock_guard lock(mutex_);
        const auto ours = std::find_if(own_.begin(), own_.end(),
                                       [&](const auto& entry) { return nativeOf(entry.second.state) == window; });
        // Maps of windows that are not ours are ignored.
        if (ours == own_.end()) return;
        ignoresMouse = ours->second.state.ignoresMouseEvents;
        overrideRedirect_[window] = map.override_redirect != 0;
    }
    // The window manager frames a window anew each time it maps it.
    if (ignoresMouse) letPointerThroughFrame(*connection_, window, true);
    // Redone on every map of ours: from then on the window manager may take stacking requests for
    // the window.
    restackOwnWindows();
}

}  // namespace x11
