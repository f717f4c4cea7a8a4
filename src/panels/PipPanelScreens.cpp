// Keeping mini windows off the parking display's virtual screens, and re-sizing them
// after the display configuration changed.
#include "capture/StreamMirror.h"
#include "foundation/Diag.h"
#include "panels/rules/PanelDefaults.h"
#include "panels/rules/PanelGeometry.h"
#include "panels/rules/PanelLayoutLog.h"
#include "panels/PipPanel.h"
#include "panels/rules/ScreenRules.h"
#include "parking/VirtualDisplayController.h"
#include "platform/desktop/Desktop.h"
#include "platform/ui/Coordinates.h"
#include "platform/ui/TitleBar.h"

#include <QPointer>

using panels::Candidate, panels::ScreenSplit, panels::VirtualScreenCriterion, panels::firstLegalCandidate,
    panels::framesOf, panels::legalizedFrame, panels::nearestRealScreen, panels::pipSize, panels::realTopLeftFrame,
    panels::rebuildSizeLine, panels::reconfigurationLine, panels::rescueLine, panels::rollbackGiveUpLine,
    panels::rollbackLine, panels::screenChanged, panels::screenMargin, panels::splitScreens, panels::visibleFramesOf,
    panels::whollyInside;

namespace {

// Delays in seconds after a reconfiguration with changed panels; each one schedules another replug
// layout of those panels, in this order, so two follow-up passes run against the screens present
// at that time.
constexpr double replugDelays[] = {0.8, 2.0};

// Built fresh on every call from the current screen list, split into real and virtual by the
// replaceable isVirtualDisplay test, so no screen list is cached between calls.
ScreenSplit currentSplit() { return splitScreens(ui::screens(), PipPanel::isVirtualDisplay()); }

// Its latch keeps a change of the touching rule to one log line.
VirtualScreenCriterion& criterion()
{
    // Function-local static: one criterion shared by every panel, created on first use.
    static VirtualScreenCriterion instance;
    return instance;
}

// The follow-up layouts scheduled by the last reconfiguration that had changed panels; a newer
// such reconfiguration cancels and clears them before adding its own.
std::vector<dispatch::WorkItem>& replugWork()
{
    static std::vector<dispatch::WorkItem> items;
    return items;
}

// A visible frame one point or less in either dimension counts as no usable screen;
// rebuildSizeForCurrentScreen then keeps the panel's current size.
bool largerThanAPoint(const core::Rect& frame) { return frame.width() > 1 && frame.height() > 1; }

}  // namespace

// Returned by reference so callers can assign a different test; the default asks
// VirtualDisplayController whether the display ID is virtual.
std::function<bool(desktop::DisplayID)>& PipPanel::isVirtualDisplay()
{
    static std::function<bool(desktop::DisplayID)> test = [](desktop::DisplayID displayID) {
        return VirtualDisplayController::shared().isVirtual(displayID);
    };
    return test;
}

std::vector<ui::Screen> PipPanel::realScreens() { return currentSplit().real; }

std::vector<ui::Screen> PipPanel::virtualScreens() { return currentSplit().virtualScreens; }

bool PipPanel::hitsVirtualScreen(const core::Rect& frame) { return criterion().hits(frame, currentSplit()); }

// Returns true only when the frame hit a virtual screen and a legal candidate was applied; false
// both when nothing was hit and when no candidate fits.
bool PipPanel::enforceRealScreen(const std::string& reason)
{
    const ScreenSplit split = currentSplit();
    // Nothing to do while the frame stays clear of virtual screens; preActionFrame is then left
    // untouched.
    if (!criterion().hits(frame(), split)) return false;

    const auto main = ui::mainScreen();
    // Tried in priority order: the frame from before the user's action (may be empty), the nearest
    // equivalent point on a real screen, then the top-left of a real screen's visible area.
    const std::vector<Candidate> candidates{
        {preActionFrame, "回到动作前位置"},
        {legalizedFrame(frame(), split, main), "最近真屏等价点"},
        {realTopLeftFrame(frame().size, split, main), "真屏可见区左上角"},
    };
    const auto chosen = firstLegalCandidate(candidates, criterion(), split);
    // Cleared whether or not a candidate fits, so a later enforcement cannot roll back to the
    // frame of an older action.
    preActionFrame.reset();
    if (!chosen) {
        // No candidate is legal: the frame stays where it is and only the log records the attempt.
        Diag::log(rollbackGiveUpLine(appName(), target.windowID, reason));
        return false;
    }
    const core::Rect from = frame();
    // firstLegalCandidate gives an index into candidates, and that candidate's optional frame is
    // the one applied.
    setFrame(*candidates[*chosen].frame);
    Diag::log(rollbackLine(appName(), target.windowID, reason, from, candidates[*chosen].label, frame()));
    return true;
}

core::Rect PipPanel::clearOfVirtualScreens(const core::Rect& frame)
{
    return panels::clearOfVirtualScreens(frame, criterion(), currentSplit(), ui::mainScreen());
}

int PipPanel::rescuePanelsOffVirtualScreen()
{
    const ScreenSplit split = currentSplit();
    std::vector<PipPanel*> stranded;
    for (PipPanel* panel : all())
        if (criterion().hits(panel->frame(), split)) stranded.push_back(panel);
    if (stranded.empty()) return 0;
    // Home is the first real screen, else the main screen; with neither, nothing moves and 0 is
    // returned.
    const std::optional<ui::Screen> home = !split.real.empty() ? std::optional(split.real.front()) : ui::mainScreen();
    if (!home) return 0;

    const core::Rect& V = home->visibleFrame;
    for (PipPanel* panel : stranded) {
        const core::Size size = panel->frame().size;
        // Y grows upwards, so the top edge is maxY: with V from y 0 to 1000, a panel 300 high and
        // screenMargin m, the new origin is (V.minX() + m, 700 − m), the top-left corner of the
        // visible area, keeping the panel's size.
        panel->setFrame({V.minX() + screenMargin, V.maxY() - screenMargin - size.height, size.width, size.height});
        Diag::log(rescueLine(panel->appName(), panel->target.windowID, home->localizedName));
    }
    return static_cast<int>(stranded.size());
}

void PipPanel::handleScreenReconfiguration()
{
    // When a resize counts as a new screen, each panel first re-reads its frame from the window
    // system, and the off-screen and work-area checks apply.
    const bool resizeCounts = desktop::displays().resizeCountsAsNewScreen();
    const std::vector<ui::Screen> screens = ui::screens();
    const std::vector<core::Rect> screenFrames = framesOf(screens), workAreas = visibleFramesOf(screens);
    std::vector<PipPanel*> changed, outsideWorkArea;
    bool offScreen = false;
    for (PipPanel* panel : all()) {
        if (resizeCounts) panel->followWindowSystemFrame();
        // Hidden panels are skipped now; the flag is ORed so a pending relayout request is never
        // cleared here, and setVisible runs it on the next show.
        if (!panel->isVisible()) {
            panel->relayoutWhenShown_ = panel->relayoutWhenShown_ || resizeCounts;
            continue;
        }
        // Checked in this order: a changed screen means a full relayout, else a frame not wholly
        // inside the screen frames forces one, else a frame only outside the work areas is just
        // nudged.
        if (panel->screenChangedSinceSized())
            changed.push_back(panel);
        else if (resizeCounts && !whollyInside(panel->frame(), screenFrames))
            offScreen = true;
        else if (resizeCounts && !whollyInside(panel->frame(), workAreas))
            outsideWorkArea.push_back(panel);
    }
    // With no changed panel and none off-screen, only panels outside the work area move, and no
    // reconfiguration line is logged.
    if (changed.empty() && !offScreen) {
        // Where the work area follows panels and trays coming and going, the user's
        // arrangement stays: only what it no longer holds moves, just inside it.
        const ScreenSplit split = currentSplit();
        for (PipPanel* panel : outsideWorkArea)
            if (const auto inside = legalizedFrame(panel->frame(), split, ui::mainScreen())) panel->setFrame(*inside);
        return;
    }

    // Also runs when only an off-screen panel forced the layout; arrangeAllPips then gets an empty
    // size map.
    performReplugLayout(changed);

    if (!changed.empty()) {
        // The older follow-ups are cancelled first, so only one set of delayed passes is ever
        // pending.
        for (const auto& item : replugWork()) item.cancel();
        replugWork().clear();
        // QPointer lets a panel destroyed before the delay read as null; the registration and
        // visibility checks below filter the rest.
        std::vector<QPointer<PipPanel>> held(changed.begin(), changed.end());
        for (double delay : replugDelays) {
            replugWork().push_back(dispatch::main().asyncAfter(delay, [held] {
                std::vector<PipPanel*> visible;
                for (const auto& panel : held)
                    if (panel && isRegistered(panel) && panel->isVisible()) visible.push_back(panel);
                if (!visible.empty()) performReplugLayout(visible);
            }));
        }
    }
    // Logs the number of changed panels, which is 0 when only an off-screen panel forced the
    // layout.
    Diag::log(reconfigurationLine(changed.size()));
}

bool PipPanel::screenChangedSinceSized() const
{
    // Compares the current screen with the ID and frame recorded by the last
    // rebuildSizeForCurrentScreen.
    return screenChanged(screen(), lastSizedScreenID, lastSizedScreenFrame,
                         desktop::displays().resizeCountsAsNewScreen());
}

std::optional<ui::Screen> PipPanel::layoutScreen() const
{
    if (auto current = screen()) return current;
    if (!desktop::displays().resizeCountsAsNewScreen()) return std::nullopt;
    // With no current screen, the nearest real screen is used only when resizes count as new
    // screens.
    return nearestRealScreen(frame(), currentSplit(), ui::mainScreen());
}

// Frames count up from the first screen's bottom edge: once that screen's height changed, a
// frame taken before no longer says where the window is, and a move the window manager made
// may have been taken against the old height. Without a window system the frame is the truth.
void PipPanel::followWindowSystemFrame()
{
    // Compared in Qt geometry terms; when they differ, the window system's geometry is converted
    // back to a screen frame and adopted.
    if (ui::hasWindowSystem() && geometry() != ui::qtGeometry(frame())) setFrame(ui::screenFrame(geometry()));
}

void PipPanel::setVisible(bool visible)
{
    // True only on a hidden-to-shown transition, so setVisible(true) on a shown panel triggers
    // nothing.
    const bool showing = visible && !isVisible();
    ui::Window::setVisible(visible);
    if (showing && relayoutWhenShown_) {
        // Cleared before scheduling, so repeated shows queue no extra reconfiguration.
        relayoutWhenShown_ = false;
        // After the showing: panels shown together are laid out by the first of these, and
        // the others find nothing changed.
        dispatch::main().async([] { handleScreenReconfiguration(); });
    }
}

void PipPanel::performReplugLayout(const std::vector<PipPanel*>& changed)
{
    std::map<PipPanel*, core::Size> sizes;
    // All new sizes are computed before arranging, so arrangeAllPips sees every changed panel at
    // once.
    for (PipPanel* panel : changed) sizes[panel] = panel->rebuildSizeForCurrentScreen();
    arrangeAllPips(sizes);
}

core::Size PipPanel::rebuildSizeForCurrentScreen()
{
    // Home screen: layoutScreen, else the first screen whose visible frame intersects the panel,
    // else the main screen.
    std::optional<ui::Screen> home = layoutScreen();
    if (!home) {
        for (const ui::Screen& candidate : ui::screens()) {
            if (candidate.visibleFrame.intersects(frame())) {
                home = candidate;
                break;
            }
        }
    }
    if (!home) home = ui::mainScreen();
    // Returns before lastSizedScreenID and lastSizedScreenFrame are written, so they still
    // describe the previous sizing.
    if (!home || !largerThanAPoint(home->visibleFrame)) return frame().size;

    // Recorded before the size is computed; screenChangedSinceSized compares against these.
    lastSizedScreenID = home->displayID;
    lastSizedScreenFrame = home->frame;
    const std::optional<core::Rect> bounds = listedSourceBounds();
    // Width over height: listed source bounds first, then the mirror's source size, else 1.6;
    // heights of 1 or less are skipped so nothing divides by zero. Bounds of 1920 by 1080 give
    // about 1.78.
    double aspect = 1.6;
    if (bounds && bounds->height() > 1)
        aspect = bounds->width() / bounds->height();
    else if (const core::Size source = mirror->sourceSize(); source.height > 1)
        aspect = source.width / source.height;

    // The size comes from the home screen's visible frame, the user's default size multiplier and
    // the aspect.
    const core::Size size = pipSize(home->visibleFrame, panels::PanelDefaults::defaultSizeMultiplier(), aspect);
    Diag::log(rebuildSizeLine(appName(), size, home->visibleFrame, bounds ? std::optional(bounds->size) : std::nullopt));
    return size;
}
