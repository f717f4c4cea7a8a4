/*
 * Shows a small clickable block in a corner zone of the window under the pointer after a dwell. A
 * click on the block becomes onTrigger, and an Option-drag becomes onFocusDrag, for that window. A
 * main-queue timer calls check, which reads the pointer and the Option key and hands them to a
 * HoverTriggerSensor. The sensor decides, and check carries out show, fade or order-out on a block
 * made on first use. lastMissKey_ is static, so consecutive misses over the same owner and size
 * write one line.
 */
#include "app/HoverPIPTrigger.h"

#include "app/HoverTriggerCorner.h"
#include "capture/NumberText.h"
#include "foundation/Diag.h"
#include "platform/defaults/SettingsTable.h"
#include "platform/desktop/Desktop.h"
#include "platform/ui/Menu.h"

#include <string>

namespace app {

namespace {

// The first screen's height flips points and rects between the pointer's vertical convention and
// the window list's.
double screenHeight() { return desktop::firstScreenHeight(desktop::displays()); }

}  // namespace

// Shared by all hit tests; cleared by start and by every hit, so the next miss is reported again.
std::optional<std::string> HoverPIPTrigger::lastMissKey_;

const std::shared_ptr<HoverPIPTrigger>& HoverPIPTrigger::shared()
{
    // The holder is allocated and never freed, so the shared trigger is not destroyed at exit.
    static const auto* trigger = new std::shared_ptr<HoverPIPTrigger>(std::make_shared<HoverPIPTrigger>());
    return *trigger;
}

// The block is created by ensurePanel and deleted with the trigger.
HoverPIPTrigger::~HoverPIPTrigger() { delete panel_.data(); }

void HoverPIPTrigger::start()
{
    // A second start while polling changes nothing.
    if (pollTimer_.isActive()) return;
    // When switched off in settings, enabled_ is false and no timer is made, so check would do
    // nothing anyway.
    if (defaults::setting::hoverTriggerDisabled.value()) {
        enabled_ = false;
        Diag::log("触发块: 已被设置关闭 ⇒ 不启动感应");
        return;
    }
    enabled_ = true;
    // A new sensing session tests and reports afresh, also on a clock that starts anew.
    lastMissKey_.reset();
    sensor_ = HoverTriggerSensor{};
    // The timer may fire faster than the sensor accepts polls; the sensor skips any poll within
    // its throttle.
    pollTimer_ = dispatch::Timer(dispatch::main(), pollInterval, [this] { check(); });
}

// Hides the block at once, without fading; enabled_ is left as it was.
void HoverPIPTrigger::stop()
{
    pollTimer_.cancel();
    orderPanelOut();
}

void HoverPIPTrigger::setSuspended(bool suspended)
{
    // Repeating the current state does nothing, not even dropping the cache.
    if (suspended == suspended_) return;
    suspended_ = suspended;
    // While suspended the block goes away and the target is forgotten, so resuming starts a new
    // dwell.
    if (suspended) {
        orderPanelOut();
        sensor_.reset();
    }
    // In both directions the next poll runs a fresh hit test instead of reusing one from before
    // the change.
    sensor_.forgetCachedHit();
    Diag::log(std::string("悬停触发: ") + (suspended ? "暂停（框选中）" : "恢复"));
}

std::optional<HoverPIPTrigger::WindowHit> HoverPIPTrigger::windowUnder(core::Point screenPoint, core::Size minSize)
{
    return findWindowUnder(screenPoint, minSize);
}

// Returns the first listed on-screen window that is in layer 0 and not owned by this process. Its
// bounds must be known, larger than minSize in both directions, and contain the pointer, and its
// number must not be 0. The pointer is flipped first, because the bounds are in the window list's
// coordinates.
std::optional<HoverPIPTrigger::WindowHit> HoverPIPTrigger::findWindowUnder(core::Point screenPoint, core::Size minSize)
{
    const auto list = desktop::windowServer().windowList(desktop::WindowListOption::onScreenOnly, 0,
                                                         /*excludeDesktopElements=*/true);
    if (!list) return std::nullopt;
    const double flipHeight = screenHeight();
    const core::Point q = core::flipped(screenPoint, flipHeight);
    const desktop::Pid ownPid = desktop::workspace().ownPid();
    for (const desktop::WindowInfo& info : *list) {
        if (info.layer != 0L) continue;
        if (info.ownerPid == ownPid) continue;
        if (!info.bounds) continue;
        const core::Rect& bounds = *info.bounds;
        // Strictly larger: with a minimum width of 100, a window exactly 100 wide is skipped.
        if (!(bounds.width() > minSize.width && bounds.height() > minSize.height)) continue;
        if (!bounds.contains(q) || info.number == 0) continue;
        // cgFrame keeps the list's coordinates; appkitFrame is the same rect flipped by the first
        // screen's height.
        return WindowHit{.windowID = info.number,
                         .cgFrame = bounds,
                         .appkitFrame = core::flipped(bounds, flipHeight),
                         .owner = info.ownerName.value_or("?")};
    }
    return std::nullopt;
}

std::optional<HoverPIPTrigger::Hit> HoverPIPTrigger::hitTest(core::Point screenPoint, double regionW, double regionH,
                                                             desktop::WindowID exclude, bool logHit)
{
    return hitTest(screenPoint, regionW, regionH, exclude, [logHit](desktop::WindowID) { return logHit; });
}

// Finds the window under the pointer and places its trigger zone and block from its frame, its
// button-free corner inset and the zone size. It returns a hit only when the flipped pointer lies
// inside the zone. exclude drops one window by number.
std::optional<HoverPIPTrigger::Hit> HoverPIPTrigger::hitTest(core::Point screenPoint, double regionW, double regionH,
                                                             desktop::WindowID exclude,
                                                             const std::function<bool(desktop::WindowID)>& shouldLogHit)
{
    const auto window = findWindowUnder(screenPoint, minWindowSize);
    if (!window || window->windowID == exclude) return std::nullopt;
    const double flipHeight = screenHeight();
    const core::Point q = core::flipped(screenPoint, flipHeight);
    const core::Rect& frame = window->cgFrame;
    const desktop::CornerInset clear = desktop::accessibility().buttonFreeCorner(window->windowID);
    const auto [zone, block] = HoverTriggerCorner::of(frame, clear, {regionW, regionH}, flipHeight);

    // Over the window but outside its zone: a line is logged only when the owner or whole-number
    // size differs from the last miss, for example "Editor|800x600" repeated stays silent.
    if (!zone.contains(q)) {
        const std::string key =
            window->owner + "|" + capture::wholeText(frame.width()) + "x" + capture::wholeText(frame.height());
        if (key != lastMissKey_) {
            lastMissKey_ = key;
            Diag::log("悬停不触发: 光标下窗口 owner=" + window->owner + " frame=" + core::rectText(frame) +
                      " 不在右上角(鼠标CG=" + core::pointText(q) + " 需要落在x≥" + core::numberText(zone.minX()) +
                      ", y≤" + core::numberText(zone.maxY()) + ")");
        }
        return std::nullopt;
    }

    // Cleared on a hit, so leaving the zone and missing over the same window logs again.
    lastMissKey_.reset();
    // The caller decides whether this hit is logged, so a pointer resting in a zone writes one
    // line.
    if (shouldLogHit(window->windowID)) {
        Diag::log("悬停命中: 窗口#" + std::to_string(window->windowID) + " owner=" + window->owner + " frame=" +
                  core::rectText(frame) + " 鼠标CG=" + core::pointText(q) + " 悬浮块=" + core::rectText(block));
    }
    // The returned hit carries the window as a reference rather than a bare number.
    return Hit{.window = desktop::windowServer().windowRef(window->windowID), .overlayFrame = block};
}

// One timer tick: skipped while a menu is open, suspended or disabled. Otherwise the pointer is
// flipped into the coordinates the hit test expects, and the sensor's action is carried out.
void HoverPIPTrigger::check()
{
    // A poll timer does not fire while a menu is being tracked.
    if (ui::Menu::isAnyMenuOpen()) return;
    if (suspended_ || !enabled_) return;
    desktop::Input& input = desktop::input();
    const core::Point pointer = core::flipped(input.polledPointerLocation(), screenHeight());
    const bool optionDown = (input.polledModifierFlags() & desktop::modifier::option) != 0;
    const auto outcome =
        sensor_.poll(dispatch::now(), pointer, optionDown,
                     [](core::Point p, core::Size zone, const std::function<bool(desktop::WindowID)>& shouldLogHit) {
                         // An exclude of 0 drops nothing, because findWindowUnder never returns
                         // window number 0.
                         return hitTest(p, zone.width, zone.height, 0, shouldLogHit);
                     });
    switch (outcome.action) {
    case HoverTriggerSensor::Action::none: break;
    case HoverTriggerSensor::Action::orderOut: orderPanelOut(); break;
    case HoverTriggerSensor::Action::show: showOverlay(*outcome.hit); break;
    case HoverTriggerSensor::Action::fadeOut: fadeOutOverlay(); break;
    }
}

void HoverPIPTrigger::showOverlay(const Hit& hit)
{
    // The theme is applied on every show, not only when the block is made.
    ensurePanel();
    panel_->applyTheme();
    panel_->showAt(hit.overlayFrame);
    // Tells the sensor the block is up, which starts its auto-fade clock.
    sensor_.blockShown(dispatch::now());
}

// Makes the block on first use and wires its click and Option-drag to this trigger.
void HoverPIPTrigger::ensurePanel()
{
    if (panel_) return;
    panel_ = new HoverTriggerBlock;
    panel_->background().onClick = [this] { triggered(); };
    panel_->background().onOptionDrag = [this] { beginFocusDrag(); };
}

void HoverPIPTrigger::fadeOutOverlay()
{
    if (!panel_) return;
    // A block shown again meanwhile stays.
    panel_->fadeOut([this] { return !sensor_.overlayShown(); });
}

void HoverPIPTrigger::orderPanelOut()
{
    if (panel_) panel_->orderOut();
}

// The target is read from the sensor before the block is hidden; target 0 means no callback.
void HoverPIPTrigger::triggered()
{
    const desktop::WindowID target = sensor_.clicked();
    orderPanelOut();
    if (target != 0 && onTrigger) onTrigger(target);
}

// The sensor drops its dwell start, so the block does not return until the pointer moves to
// another target or leaves.
void HoverPIPTrigger::beginFocusDrag()
{
    const desktop::WindowID target = sensor_.beginFocusDrag();
    if (target == 0) return;
    orderPanelOut();
    Diag::log("悬停触发: ⌥ 拖拽 → 进入框选 id=" + std::to_string(target));
    if (onFocusDrag) onFocusDrag(target);
}

}  // namespace app
