/*
 * Decides per poll whether the hover block should appear, fade or go, from the time, the pointer
 * and a caller's hit test. Polls are throttled. A hit test is reused while the pointer stays
 * within half a unit, the zone size is unchanged and the result is under a second old. A new
 * target window restarts the dwell. After dwellDelay the block is shown, and after autoFadeAfter
 * it fades once per target unless Option is held.
 */
#include "app/HoverTriggerSensor.h"

#include "foundation/Diag.h"

#include <cmath>
#include <string>

namespace app {

HoverTriggerSensor::Outcome HoverTriggerSensor::poll(double now, core::Point pointer, bool optionDown,
                                                     const HitTest& hitTest)
{
    // Example: an accepted poll at 1.00 s makes a poll at 1.03 s return none (0.03 ≤ 0.05), while
    // one at 1.06 s is accepted.
    if (now - lastCheck_ <= throttle) return {};
    lastCheck_ = now;

    // The shown block is tested with the larger zone, so moving onto it does not count as leaving.
    const core::Size region = overlayShown_ ? grownZone : zone;
    std::optional<HoverTriggerHit> hit;
    const bool reuse = cachedMouse_ && cachedRegion_ == region && std::abs(pointer.x - cachedMouse_->x) < cacheSlack &&
                       std::abs(pointer.y - cachedMouse_->y) < cacheSlack && now - cachedAt_ < cacheLife;
    if (reuse) {
        hit = cachedHit_;
    } else {
        // A block that shows has had its line; otherwise once per entry into a zone, not
        // at every fresh test while the pointer rests or wanders inside it.
        const auto shouldLogHit = [this](desktop::WindowID window) {
            if (overlayShown_ || window == hitLoggedFor_) return false;
            hitLoggedFor_ = window;
            return true;
        };
        hit = hitTest(pointer, region, shouldLogHit);
        cachedMouse_ = pointer;
        cachedRegion_ = region;
        cachedHit_ = hit;
        cachedAt_ = now;
    }

    if (!hit) {
        reset();
        return {Action::orderOut, std::nullopt};
    }
    // A different window restarts the dwell and clears the faded mark; the old block is ordered
    // out.
    if (hit->window != current_) {
        current_ = hit->window;
        regionEnteredAt_ = now;
        overlayShown_ = false;
        fadedForTarget_ = 0;
        Diag::log("悬停触发: 进入感应区 id=" + std::to_string(current_.number));
        return {Action::orderOut, hit};
    }
    // Empty after beginFocusDrag, which keeps the block away for this target.
    if (!regionEnteredAt_) return {};
    // After a fade the block stays away for that window until the target changes or reset runs.
    if (now - *regionEnteredAt_ < dwellDelay || fadedForTarget_ == current_.number) return {};
    if (overlayShown_) {
        if (now - shownAt_ < autoFadeAfter || optionDown) return {};
        overlayShown_ = false;
        fadedForTarget_ = current_.number;
        return {Action::fadeOut, hit};
    }
    Diag::log("悬停触发: 停留达标 → 显示触发块");
    return {Action::show, hit};
}

void HoverTriggerSensor::blockShown(double now)
{
    overlayShown_ = true;
    shownAt_ = now;
}

desktop::WindowID HoverTriggerSensor::beginFocusDrag()
{
    if (current_.number == 0) return 0;
    regionEnteredAt_.reset();
    overlayShown_ = false;
    return current_.number;
}

void HoverTriggerSensor::reset()
{
    current_ = {};
    regionEnteredAt_.reset();
    overlayShown_ = false;
    fadedForTarget_ = 0;
    hitLoggedFor_ = 0;
}

void HoverTriggerSensor::forgetCachedHit()
{
    cachedMouse_.reset();
    cachedHit_.reset();
    cachedAt_ = distantPast;
}

}  // namespace app
