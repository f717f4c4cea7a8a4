// Tiling the mini windows into the configured corner, and the right-edge arrangement
// after display changes.
#include "foundation/Diag.h"
#include "panels/rules/PanelDefaults.h"
#include "panels/rules/PanelGeometry.h"
#include "panels/rules/PanelLayoutLog.h"
#include "panels/PipPanel.h"
#include "platform/ui/StatusItemButton.h"

using panels::WindowCorner, panels::arrangedLine, panels::layoutFrames, panels::pipSize, panels::rightEdgeArrangement,
    panels::sourceAspect;

namespace {

// Panels of one screen, in creation order.
struct ScreenGroup {
    ui::Screen screen;
    std::vector<PipPanel*> panels;
};

// Groups are matched by display ID with a linear search, and keep the order in which each display
// was first seen.
void addToGroup(std::vector<ScreenGroup>& groups, const ui::Screen& screen, PipPanel* panel)
{
    for (ScreenGroup& group : groups) {
        if (group.screen.displayID == screen.displayID) {
            group.panels.push_back(panel);
            return;
        }
    }
    groups.push_back({screen, {panel}});
}

}  // namespace

void PipPanel::tileAll()
{
    if (all().empty()) return;
    // Panels are rescued off virtual screens before grouping, so each group is built from the
    // screen the panel ends up on.
    rescuePanelsOffVirtualScreen();
    const WindowCorner corner = panels::PanelDefaults::corner();

    std::vector<ScreenGroup> groups;
    for (PipPanel* panel : all())
        if (const auto screen = panel->screenOrFallback()) addToGroup(groups, *screen, panel);

    for (const ScreenGroup& group : groups) {
        std::vector<core::Size> sizes;
        for (PipPanel* panel : group.panels) sizes.push_back(panel->frame().size);
        // Each group is laid out in creation order inside the visible frame, kept clear of status
        // buttons, in the configured corner.
        const auto frames = layoutFrames(sizes, ui::clearOfStatusButtons(group.screen.visibleFrame), corner);
        // No frames: the visible frame leaves no room inside the margins.
        if (frames.size() != group.panels.size()) continue;
        // Each frame is passed through clearOfVirtualScreens before it is set.
        for (std::size_t i = 0; i < frames.size(); ++i) group.panels[i]->setFrame(clearOfVirtualScreens(frames[i]));
    }
}

void PipPanel::arrangeAllPips(const std::map<PipPanel*, core::Size>& sizes)
{
    // Only visible panels are arranged. They are grouped by the display of layoutScreen, using 0
    // when there is none, in the order each display is first seen.
    rescuePanelsOffVirtualScreen();

    std::vector<PipPanel*> visible;
    std::map<desktop::DisplayID, std::vector<PipPanel*>> byDisplay;
    std::vector<desktop::DisplayID> displayOrder;
    for (PipPanel* panel : all()) {
        if (!panel->isVisible()) continue;
        visible.push_back(panel);
        const desktop::DisplayID id = screenID(panel->layoutScreen()).value_or(0);
        if (!byDisplay.contains(id)) displayOrder.push_back(id);
        byDisplay[id].push_back(panel);
    }

    const std::vector<ui::Screen> screens = ui::screens();
    for (desktop::DisplayID id : displayOrder) {
        const auto screen =
            std::find_if(screens.begin(), screens.end(), [id](const ui::Screen& s) { return s.displayID == id; });
        // A display ID that matches no current screen, such as the 0 used for "none", leaves that
        // group untouched.
        if (screen == screens.end()) continue;
        const std::vector<PipPanel*>& group = byDisplay[id];
        std::vector<core::Size> groupSizes;
        for (PipPanel* panel : group) {
            const auto given = sizes.find(panel);
            // A size given in the map replaces the panel's current size. For example, a panel
            // given 320×180 is laid out at 320×180 whatever its frame is now.
            groupSizes.push_back(given != sizes.end() ? given->second : panel->frame().size);
        }
        const auto frames = rightEdgeArrangement(groupSizes, ui::clearOfStatusButtons(screen->visibleFrame));
        if (frames.size() != group.size()) continue;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            PipPanel* panel = group[i];
            panel->setFrame(clearOfVirtualScreens(frames[i]));
            // A re-sized panel has the default size now: its badge must not claim another.
            if (sizes.contains(panel)) {
                panel->sizeOverride.reset();
                panel->refreshSizeBadge();
            }
        }
    }
    Diag::log(arrangedLine(visible.size()));
}

core::Size PipPanel::sizeForMultiplier(double multiplier) const
{
    const auto home = screenOrFallback();
    // With no screen, the current size is kept unchanged.
    if (!home) return frame().size;
    return pipSize(home->visibleFrame, multiplier, sourceAspect(sourceFrame().size));
}
