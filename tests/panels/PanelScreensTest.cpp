/*
 * Checks how panels react when the simulated displays change. A panel found on a screen other than
 * the one it was sized for gets the default size and loses its size override. Panels are tiled and
 * arranged clear of displays flagged as virtual, and the right-edge arrangement after a change is
 * logged and repeated. A subclass of the simulated displays treats a display resized in place as a
 * new screen and can shrink each work area by a dock width; ResizedScreenTest installs it in SetUp
 * and restores the saved displays in TearDown. Each test calls
 * PipPanel::handleScreenReconfiguration or tileAll directly and reads the results from frames and
 * log lines.
 */
#include "PanelFixture.h"

#include "panels/views/BarButton.h"
#include "panels/rules/PanelGeometry.h"
#include "panels/views/TopBarView.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimWorld.h"

namespace {

using paneltest::PanelFixture, paneltest::visibleFrame;

class PanelScreensTest : public PanelFixture {
protected:
    // A 1920×1080 display right of the 1512-wide primary; its visible frame equals its frame, so
    // there is no menu bar or dock to subtract.
    void addSecondDisplay()
    {
        desktop::DisplayInfo second;
        second.id = 2;
        second.frame = {1512, 0, 1920, 1080};
        second.visibleFrame = {1512, 0, 1920, 1080};
        second.scale = 1;
        second.name = "Display 2";
        world().addDisplay(second);
    }
};

TEST_F(PanelScreensTest, ADisplayChangeResizesMovedPanelsAndDropsTheirSizeOverride)
{
    addSecondDisplay();
    // Source 501 sits at x 2000 on the second display, so the panel made for it opens there.
    addWindow(42, 501, {2000, 200, 800, 500}, "Far");
    PipPanel* staying = makePanel();
    PipPanel* moving = makePanel(501);
    // Both panels get override 2.0; only the moved one is expected to lose it.
    staying->applySizeChoice(2.0);
    moving->applySizeChoice(2.0);
    const core::Size stayingSize = staying->frame().size;

    // The second display goes; the panel on it lands on the first.
    world().removeDisplay(2);
    // Places the panel on the first display by hand before the reconfiguration runs.
    moving->setFrame({1000, 300, moving->frame().width(), moving->frame().height()});
    PipPanel::handleScreenReconfiguration();

    EXPECT_EQ(staying->frame().size, stayingSize);
    EXPECT_EQ(staying->sizeOverride, std::optional<double>(2.0));
    // The moved panel gets the default multiplier 1.2 for the primary visible frame and its
    // 800×500 source.
    const core::Size expected = panels::pipSize(visibleFrame, 1.2, 800.0 / 500.0);
    EXPECT_NEAR(moving->frame().width(), expected.width, 1e-9);
    EXPECT_FALSE(moving->sizeOverride);
    EXPECT_EQ(moving->content->topBar().sizeButton->text().toStdString(), "1.2×");
    // The screen this panel was last sized for is now the primary, id 1.
    EXPECT_EQ(moving->lastSizedScreenID, std::optional<desktop::DisplayID>(1));
    EXPECT_EQ(linesWith("显示器配置变化: 1 扇换屏小窗重算尺寸").size(), 1u);
    EXPECT_EQ(linesWith("显示器变化: 已自动排列 2 扇小窗（右缘竖排）").size(), 1u);

    // The re-layout is repeated 0.8 s and 2 s later, once each.
    clock().advance(2.1);
    // One line for the change itself plus the two repeats.
    EXPECT_EQ(linesWith("显示器变化: 已自动排列").size(), 3u);
}

TEST_F(PanelScreensTest, StrandedPanelsAreRescuedBeforeTiling)
{
    desktop::DisplayInfo parking;
    parking.id = 77;
    parking.frame = {1512, 0, 1512, 982};
    parking.visibleFrame = {1512, 0, 1512, 982};
    parking.scale = 2;
    parking.name = "Parking";
    world().addDisplay(parking);
    // This hook makes display 77 count as virtual; it lies right of the primary without
    // overlapping it.
    PipPanel::isVirtualDisplay() = [](desktop::DisplayID id) { return id == 77; };

    PipPanel* panel = makePanel();
    // x 2000 puts the panel on the virtual display.
    panel->setFrame({2000, 300, panel->frame().width(), panel->frame().height()});
    EXPECT_EQ(PipPanel::virtualScreens().size(), 1u);
    EXPECT_EQ(PipPanel::realScreens().size(), 1u);
    PipPanel::tileAll();
    EXPECT_EQ(linesWith("小窗自愈: [Notes] #500 压在虚拟屏上").size(), 1u);
    // Rescued onto the real screen and right-aligned at its 16 pt margin.
    EXPECT_EQ(panel->frame().maxX(), visibleFrame.maxX() - 16);
    EXPECT_FALSE(PipPanel::hitsVirtualScreen(panel->frame()));
}

TEST_F(PanelScreensTest, TilingKeepsPanelsOffAVirtualScreenOverlappingTheRealOne)
{
    desktop::DisplayInfo parking;
    parking.id = 77;
    // This virtual display overlaps the primary from x 300 on, so frames tiled on the real screen
    // can still touch it.
    parking.frame = {300, 0, 1512, 982};
    parking.visibleFrame = parking.frame;
    parking.scale = 2;
    parking.name = "Parking";
    world().addDisplay(parking);
    PipPanel::isVirtualDisplay() = [](desktop::DisplayID id) { return id == 77; };
    std::vector<PipPanel*> panels{makePanel(), makePanel(), makePanel()};

    // Values 0 to 3 select each corner through the pipWindowCorner default.
    for (int corner = 0; corner < 4; ++corner) {
        defaults::Defaults::standard().set("pipWindowCorner", corner);
        PipPanel::tileAll();
        for (PipPanel* panel : panels) {
            EXPECT_FALSE(PipPanel::hitsVirtualScreen(panel->frame())) << "corner " << corner;
            EXPECT_TRUE(visibleFrame.contains(panel->frame())) << "corner " << corner;
        }
        // The three fit one column; moved off together they stay one.
        EXPECT_EQ(panels[0]->frame().minX(), panels[2]->frame().minX()) << "corner " << corner;
        EXPECT_FALSE(panels[0]->frame().intersects(panels[1]->frame())) << "corner " << corner;
        EXPECT_FALSE(panels[1]->frame().intersects(panels[2]->frame())) << "corner " << corner;
    }

    // The right-edge arrangement after a display change, and its repeats.
    for (PipPanel* panel : panels) panel->lastSizedScreenID.reset();
    // Runs after every panel's recorded screen was cleared, so all three panels go through the
    // arrangement that the next lines count.
    PipPanel::handleScreenReconfiguration();
    clock().advance(2.1);
    EXPECT_EQ(linesWith("显示器变化: 已自动排列 3 扇小窗").size(), 3u);
    for (PipPanel* panel : panels) {
        EXPECT_FALSE(PipPanel::hitsVirtualScreen(panel->frame()));
        EXPECT_TRUE(visibleFrame.contains(panel->frame()));
    }
}

// The simulated displays, judged as X11's are: a display resized in place keeps its id.
class ResizeCountingDisplays : public sim::SimDisplays {
public:
    using sim::SimDisplays::SimDisplays;
    // Makes a resize of display 1 in place count as a screen change, which the plain simulated
    // displays do not, as the test using PanelScreensTest below shows.
    bool resizeCountsAsNewScreen() const override { return true; }
    std::vector<desktop::DisplayInfo> activeDisplays() override
    {
        // Each work area loses dockWidth from its right side; the display frames stay unchanged.
        auto displays = SimDisplays::activeDisplays();
        for (auto& display : displays) display.visibleFrame.size.width -= dockWidth;
        return displays;
    }

    // Taken from the right of each work area, as a dock starting does.
    double dockWidth = 0;
};

class ResizedScreenTest : public PanelScreensTest {
protected:
    void SetUp() override
    {
        PanelScreensTest::SetUp();
        // Kept so TearDown can put the plain simulated displays back before the base fixture tears
        // down.
        simDisplays_ = desktop().displays;
        // Built over the same world as the fixture, so display changes made through world() reach
        // it.
        desktop().displays = std::make_shared<ResizeCountingDisplays>(worldPtr());
    }

    void TearDown() override
    {
        desktop().displays = simDisplays_;
        PanelScreensTest::TearDown();
    }

    // The first display at a new size, its menu bar kept.
    void resizeFirstDisplay(double width, double height)
    {
        world().setDisplayFrame(1, {0, 0, width, height});
        PipPanel::handleScreenReconfiguration();
    }

    // Height less 25 pt of menu bar: the visible frame these tests expect for display 1 at that
    // size.
    static core::Rect visibleFrameOf(double width, double height) { return {0, 0, width, height - 25}; }

    // Valid only after SetUp has installed the subclass.
    ResizeCountingDisplays& displays() { return static_cast<ResizeCountingDisplays&>(*desktop().displays); }

private:
    std::shared_ptr<desktop::Displays> simDisplays_;
};

TEST_F(PanelScreensTest, TheSimulatedDesktopJudgesAResizedScreenByItsIdAlone)
{
    PipPanel* panel = makePanel();
    const core::Rect before = panel->frame();
    // Under the plain displays a resize in place keeps the same screen, so nothing is resized or
    // logged.
    world().setDisplayFrame(1, {0, 0, 1024, 640});
    PipPanel::handleScreenReconfiguration();
    EXPECT_EQ(panel->frame(), before);
    EXPECT_TRUE(linesWith("显示器配置变化").empty());
}

TEST_F(ResizedScreenTest, ShrinkingAndGrowingBackSizesEveryPanelForTheScreenAndArrangesIt)
{
    // A 400×600 source gives a tall panel, unlike the 800×600 default.
    addWindow(42, 501, {900, 500, 400, 600}, "Tall");
    PipPanel* wide = makePanel();
    PipPanel* tall = makePanel(501);
    // This 1.5 override does not survive the resize: the width below matches multiplier 1.2.
    wide->applySizeChoice(1.5);
    const core::Size tallSize = tall->frame().size;

    resizeFirstDisplay(1024, 640);
    const core::Rect small = visibleFrameOf(1024, 640);
    EXPECT_NEAR(wide->frame().width(), panels::pipSize(small, 1.2, 800.0 / 600.0).width, 1e-9);
    EXPECT_NEAR(tall->frame().height(), panels::pipSize(small, 1.2, 400.0 / 600.0).height, 1e-9);
    for (PipPanel* panel : {wide, tall}) {
        EXPECT_TRUE(small.contains(panel->frame()));
        // The full display frame is recorded, not the visible frame.
        EXPECT_EQ(panel->lastSizedScreenFrame, core::Rect(0, 0, 1024, 640));
    }
    EXPECT_EQ(linesWith("显示器配置变化: 2 扇换屏小窗重算尺寸").size(), 1u);
    clock().advance(2.1);
    EXPECT_EQ(linesWith("显示器变化: 已自动排列 2 扇小窗").size(), 3u);

    // The default size again where the panel had it; the override is gone with the resize.
    resizeFirstDisplay(1512, 982);
    // Back at 1512×982 the tall panel has its first size again.
    EXPECT_NEAR(tall->frame().width(), tallSize.width, 1e-9);
    EXPECT_NEAR(tall->frame().height(), tallSize.height, 1e-9);
    EXPECT_NEAR(wide->frame().width(), panels::pipSize(visibleFrame, 1.2, 800.0 / 600.0).width, 1e-9);
    EXPECT_FALSE(wide->sizeOverride);
    for (PipPanel* panel : {wide, tall}) {
        EXPECT_TRUE(visibleFrame.contains(panel->frame()));
        // Both panels end right-aligned at the 16 pt margin.
        EXPECT_EQ(panel->frame().maxX(), visibleFrame.maxX() - 16);
    }
}

TEST_F(ResizedScreenTest, APanelHiddenAtTheChangeIsLaidOutWhenItShowsAgain)
{
    PipPanel* shown = makePanel();
    PipPanel* hidden = makePanel();
    const core::Size fullSize = hidden->frame().size;
    // Hidden before the change, so the change passes it over and it is caught up when shown.
    hidden->orderOut();

    resizeFirstDisplay(1024, 640);
    const core::Rect small = visibleFrameOf(1024, 640);
    EXPECT_TRUE(small.contains(shown->frame()));
    EXPECT_EQ(hidden->frame().size, fullSize);

    hidden->orderFront();
    clock().runUntilIdle();
    EXPECT_TRUE(small.contains(hidden->frame()));
    EXPECT_NEAR(hidden->frame().width(), shown->frame().width(), 1e-9);
    // Both in one column along the right edge.
    EXPECT_EQ(hidden->frame().maxX(), shown->frame().maxX());
    EXPECT_FALSE(hidden->frame().intersects(shown->frame()));

    // Hidden through a change and its undoing: nothing to catch up with.
    hidden->orderOut();
    // The screen goes back to the size the hidden panel was laid out for, so nothing is left to
    // catch up when it shows.
    resizeFirstDisplay(1512, 982);
    resizeFirstDisplay(1024, 640);
    const std::size_t layouts = linesWith("显示器变化: 已自动排列").size();
    const core::Rect before = hidden->frame();
    hidden->orderFront();
    clock().runUntilIdle();
    EXPECT_EQ(hidden->frame(), before);
    // No new arrangement line.
    EXPECT_EQ(linesWith("显示器变化: 已自动排列").size(), layouts + 0);
}

TEST_F(ResizedScreenTest, APanelLeftPartlyOffEveryScreenIsArrangedOntoTheNearest)
{
    addSecondDisplay();
    PipPanel* straddling = makePanel();
    PipPanel* beyond = makePanel();
    const core::Size size = straddling->frame().size;
    // x 1400 puts part of the panel past the primary's right edge at 1512.
    straddling->setFrame({1400, 300, size.width, size.height});
    // x 3600 lies beyond both displays, which end at 1512 + 1920 = 3432.
    beyond->setFrame({3600, 500, size.width, size.height});

    world().removeDisplay(2);
    PipPanel::handleScreenReconfiguration();
    for (PipPanel* panel : {straddling, beyond}) {
        EXPECT_TRUE(visibleFrame.contains(panel->frame()))
            << panel->frame().minX() << "," << panel->frame().minY();
    }
    // The straddling panel stayed on its screen: moved, not resized.
    EXPECT_EQ(straddling->frame().size, size);
}

// A tray or dock that comes or goes changes the work area alone: no panel is resized or
// arranged again; one the new work area no longer holds moves just inside it.
TEST_F(ResizedScreenTest, AWorkAreaChangeAloneMovesOnlyWhatItNoLongerHolds)
{
    PipPanel* placed = makePanel();
    PipPanel* atTheEdge = makePanel();
    const core::Size size = placed->frame().size;
    // Well inside the work area and away from the strip the dock takes.
    placed->setFrame({438, 300, size.width, size.height});
    // Right edge flush with the visible frame's right edge.
    atTheEdge->setFrame({visibleFrame.maxX() - size.width, 400, size.width, size.height});

    displays().dockWidth = 60;
    PipPanel::handleScreenReconfiguration();
    EXPECT_EQ(placed->frame(), core::Rect(438, 300, size.width, size.height));
    // Moved only far enough to end at the new right edge, 60 pt in.
    EXPECT_EQ(atTheEdge->frame(), core::Rect(visibleFrame.maxX() - 60 - size.width, 400, size.width, size.height));
    EXPECT_TRUE(linesWith("显示器配置变化").empty());

    // Gone again: nothing to move back.
    displays().dockWidth = 0;
    PipPanel::handleScreenReconfiguration();
    EXPECT_EQ(placed->frame(), core::Rect(438, 300, size.width, size.height));
    // Not moved back out once the dock is gone.
    EXPECT_EQ(atTheEdge->frame().maxX(), visibleFrame.maxX() - 60);
    clock().advance(2.1);
    // No arrangement and no repeats follow a work-area change alone.
    EXPECT_TRUE(linesWith("显示器变化: 已自动排列").empty());
}

}  // namespace
