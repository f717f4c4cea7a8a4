// Moving a mini window by its bar, snapping it to the screen edges, and the resize step.
#include "panels/rules/PanelGeometry.h"
#include "panels/PipPanel.h"
#include "panels/rules/ScreenRules.h"

using panels::ScreenSplit, panels::clampDragOrigin, panels::nearestRealScreen, panels::resizedFrame,
    panels::snappedFrame, panels::splitScreens;

// Records the frame before the action and the pointer and origin at the start. dragMoved measures
// every move from these values.
void PipPanel::performDrag(core::Point pointer)
{
    preActionFrame = frame();
    drag_ = Drag{pointer, frame().origin};
}

void PipPanel::dragMoved(core::Point pointer)
{
    if (!drag_) return;
    // The new origin is the start origin plus the pointer's offset. For example, a start origin of
    // (100,50) with the pointer moving from (10,10) to (30,5) gives (120,45).
    core::Point origin{drag_->startOrigin.x + pointer.x - drag_->startPointer.x,
                       drag_->startOrigin.y + pointer.y - drag_->startPointer.y};
    const core::Size size = frame().size;
    const ScreenSplit split = splitScreens(ui::screens(), isVirtualDisplay());
    const auto nearest = nearestRealScreen({origin, size}, split, ui::mainScreen());
    // The origin is clamped only to a real screen whose visible frame is wider and taller than 1;
    // over a virtual display the origin is left as it is.
    if (nearest && !isVirtualDisplay()(nearest->displayID) && nearest->visibleFrame.width() > 1 &&
        nearest->visibleFrame.height() > 1)
        origin = clampDragOrigin(origin, size, nearest->visibleFrame);
    if (origin != frame().origin) setFrameOrigin(origin);
}

void PipPanel::endDrag()
{
    if (!drag_) return;
    drag_.reset();
    // Snapping runs only when enforceRealScreen returns false.
    if (!enforceRealScreen("拖动")) snapToEdges();
}

void PipPanel::snapToEdges()
{
    // The home screen is the current screen, then the first screen whose frame the panel touches,
    // then the main screen; with none, nothing moves.
    std::optional<ui::Screen> home = screen();
    if (!home) {
        for (const ui::Screen& candidate : ui::screens()) {
            if (candidate.frame.intersects(frame())) {
                home = candidate;
                break;
            }
        }
    }
    if (!home) home = ui::mainScreen();
    if (!home) return;
    const core::Rect snapped = snappedFrame(frame(), home->visibleFrame);
    if (snapped != frame()) setFrame(snapped);
}

void PipPanel::applyResize(const core::Rect& start, core::Point delta, unsigned edges)
{
    setFrame(resizedFrame(start, delta, edges));
}
