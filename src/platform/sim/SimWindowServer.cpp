/*
 * Serves the simulated desktop's window list, window pictures and window-number lives from a
 * shared SimWorld, and adds the application's own windows to that world. windowList walks the
 * world's stack through visitStack. Windows visited before the relative window count as above it.
 * It filters them by option, desktop layer and, when a switch asks, by whether their centre lies
 * on a virtual display. windowImage copies what it needs under the world's mutex and paints after
 * releasing it. The switches are atomics read on each call, and lives_ has its own mutex apart
 * from the world's.
 */
#include "platform/sim/SimWindowServer.h"

#include "platform/sim/SimWorld.h"
#include "platform/sim/WindowPainter.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

// Windows of applications without a name are listed without an owner name, as the
// window server leaves out a key it has no value for.
desktop::WindowInfo infoOf(const SimWindow& window, const SimApp* owner, bool onScreen, desktop::Pid ownPid)
{
    // Own windows report the pid passed in and a fixed owner name, whatever pid the window holds;
    // every entry gets sharingState 1.
    desktop::WindowInfo info;
    info.number = window.id;
    info.ownerPid = window.own ? ownPid : window.pid;
    if (window.own)
        info.ownerName = "Glimra";
    else if (owner && !owner->info.name.empty())
        info.ownerName = owner->info.name;
    info.name = window.title;
    info.layer = window.layer;
    info.bounds = window.frame;
    info.isOnscreen = onScreen;
    info.alpha = window.alpha;
    info.sharingState = 1;
    return info;
}

}  // namespace

SimWindowServer::SimWindowServer(std::shared_ptr<SimWorld> world) : world_(std::move(world)) {}

void SimWindowServer::setSwitches(const Switches& switches)
{
    omitVirtualFromOnScreen_ = switches.omitVirtualFromOnScreen;
    unreadableList_ = switches.unreadableList;
}

// Each call adds one life: a number given again twice reads 2 from windowLife.
void SimWindowServer::giveNumberAgain(desktop::WindowID window)
{
    std::lock_guard lock(livesMutex_);
    ++lives_[window];
}

desktop::WindowLife SimWindowServer::windowLife(desktop::WindowID window)
{
    std::lock_guard lock(livesMutex_);
    const auto given = lives_.find(window);
    // A number never given again has no entry and reads as life 0.
    return given == lives_.end() ? 0 : given->second;
}

std::vector<core::Rect> SimWindowServer::omittedDisplayFrames(desktop::WindowListOption option)
{
    using Option = desktop::WindowListOption;
    std::vector<core::Rect> frames;
    // No frames, so nothing is omitted, when the switch is off or the option is all or
    // includingWindow; only the on-screen options omit.
    if (!omitVirtualFromOnScreen_ || option == Option::all || option == Option::includingWindow) return frames;
    for (const auto& display : world_->displays())
        if (display.isVirtual) frames.push_back(display.frame);
    return frames;
}

std::optional<std::vector<desktop::WindowInfo>> SimWindowServer::windowList(desktop::WindowListOption option,
                                                                            desktop::WindowID relativeTo,
                                                                            bool excludeDesktopElements)
{
    using Option = desktop::WindowListOption;
    // Nullopt rather than an empty list, so a caller can tell an unreadable list from a desktop
    // without windows.
    if (unreadableList_) return std::nullopt;
    const auto omitted = omittedDisplayFrames(option);
    // A window counts by its frame's centre alone: a frame at (0,0) sized 100x100 is omitted only
    // when a virtual display's frame contains (50,50).
    const auto onOmittedDisplay = [&](const core::Rect& frame) {
        const core::Point centre{frame.midX(), frame.midY()};
        return std::any_of(omitted.begin(), omitted.end(), [&](const core::Rect& d) { return d.contains(centre); });
    };
    std::vector<desktop::WindowInfo> list;
    // includingWindow yields at most one entry, so there is nothing to reserve for.
    if (option != Option::includingWindow) list.reserve(world_->windowCount());
    const desktop::Pid ownPid = world_->ownPid();
    bool passedRelative = false;
    // The visitor returns false to stop the walk.
    world_->visitStack([&](const SimWindow& window, const SimApp* owner, bool onScreen) {
        const bool isRelative = window.id == relativeTo;
        // includingWindow takes only the relative window and stops there; its entry skips the
        // on-screen, desktop-layer and omitted-display filters.
        if (option == Option::includingWindow) {
            if (isRelative) list.push_back(infoOf(window, owner, onScreen, ownPid));
            return !isRelative;
        }
        if (isRelative) passedRelative = true;
        // Stops on reaching the relative window, so neither it nor anything after it is listed.
        if (option == Option::onScreenAboveWindow && passedRelative) return false;
        // all takes off-screen windows too; below takes on-screen windows after the relative one,
        // never the relative one itself.
        const bool wanted = option == Option::all ||
                            (onScreen && (option == Option::onScreenOnly ||
                                          (option == Option::onScreenBelowWindow && passedRelative && !isRelative) ||
                                          option == Option::onScreenAboveWindow));
        // Desktop elements are told by layer: anything at or under desktopIconLayer is dropped
        // when asked.
        if (wanted && !(excludeDesktopElements && window.layer <= desktopIconLayer) && !onOmittedDisplay(window.frame))
            list.push_back(infoOf(window, owner, onScreen, ownPid));
        return true;
    });
    // Relative to a window that does not exist, nothing is above or below it.
    if ((option == Option::onScreenAboveWindow || option == Option::onScreenBelowWindow) && !passedRelative)
        list.clear();
    return list;
}

desktop::PixelBufferRef SimWindowServer::windowImage(desktop::WindowID id, desktop::ImageResolution resolution)
{
    // A copy of the window, so that painting can run after the world's lock is released.
    std::optional<SimWindow> window;
    std::string appName;
    double contentTime = 0;
    double scale = 1;
    {
        std::lock_guard lock(world_->mutex());
        window = world_->window(id);
        // Minimised windows, windows of hidden applications and windows on another Space
        // are not composited.
        if (!window || !world_->isOnScreen(id)) return nullptr;
        contentTime = world_->contentTime(id);
        appName = world_->appName(window->pid);
        // Nominal keeps scale 1, so the picture is sized in points; best uses the display's scale:
        // a 300x200 frame at scale 2 paints 600x400.
        if (resolution == desktop::ImageResolution::best) scale = world_->scaleAt(window->frame);
    }
    // Own windows are drawn by the grab callback they registered, at the same scale; without one
    // there is no picture.
    if (window->own) return window->grab ? window->grab(scale) : nullptr;
    const int width = static_cast<int>(std::lround(window->frame.width() * scale));
    const int height = static_cast<int>(std::lround(window->frame.height() * scale));
    // A frame that rounds below one pixel, such as 0.4 wide at scale 1, gives no picture.
    if (width < 1 || height < 1) return nullptr;
    return paintWindow(*window, appName, contentTime, width, height);
}

desktop::WindowID SimWindowServer::registerOwnWindow(const desktop::OwnWindowState& state, desktop::OwnWindowGrab grab,
                                                     desktop::OwnWindowEventSink sink, desktop::OwnWindowMoved moved)
{
    SimWindow window;
    // The number comes from the world's allocator; own marks the window so lists give it the fixed
    // owner name and the order and unregister calls accept it.
    window.id = world_->allocateWindowNumber();
    window.pid = world_->ownPid();
    window.title = state.title;
    window.frame = state.frame;
    window.layer = state.level;
    window.alpha = state.alpha;
    window.own = true;
    window.ownVisible = state.visible;
    window.ignoresMouseEvents = state.ignoresMouseEvents;
    window.grab = std::move(grab);
    window.sink = std::move(sink);
    window.moved = std::move(moved);
    // Read before the window is moved into the world.
    const auto id = window.id;
    world_->addWindow(std::move(window));
    return id;
}

void SimWindowServer::updateOwnWindow(desktop::WindowID window, const desktop::OwnWindowState& state)
{
    world_->updateOwnWindow(window, state);
}

void SimWindowServer::orderOwnWindowFront(desktop::WindowID window)
{
    const auto found = world_->window(window);
    // Unknown numbers and windows of other applications are left where they are.
    if (found && found->own) world_->raise(window);
}

void SimWindowServer::makeOwnWindowKey(desktop::WindowID window) { world_->setKeyOwnWindow(window); }

void SimWindowServer::unregisterOwnWindow(desktop::WindowID window)
{
    const auto found = world_->window(window);
    // Only own windows are removed; any other number is ignored.
    if (found && found->own) world_->removeWindow(window);
}

}  // namespace sim
