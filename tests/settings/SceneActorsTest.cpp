/*
 * Checks the reusable actors of the guide animation: a picture-in-picture window, a preview panel,
 * the pointer and its click dips, a caption pill, a drawn circle and a highlight ring. Each
 * builder adds layers to a given canvas and returns the layer, or a struct of layers, for the test
 * to read. Window and panel builders also take a callback that receives a layer and the rectangle
 * to fill. Timed checks call presentation(t) in seconds, and the trailing comments give t as a
 * fraction of the loop. Fixtures based on testsupport::DiagTest collect diagnostic lines, so
 * refused or skipped keyframes can be asserted.
 */
#include "settings/guide/SceneActors.h"
#include "support/DiagLines.h"
#include "support/QtTestApplication.h"
#include "support/SceneGeometry.h"

#include "platform/ui/SystemColors.h"

#include <gtest/gtest.h>

namespace {

using testsupport::expectRect;
using testsupport::sceneTolerance;
// Eased values come from a curve solved to about 1e-9 in time.
constexpr double eased = 1e-6;

}  // namespace

TEST(GuidePipWindow, SmallWindowsKeepTheTopBarAndIconFloors)
{
    // 80.976 high: 0.116 h is 9.39, so the bar is 11; 0.62 x 11 is 6.82, so icons are 7.
    ui::Layer canvas;
    core::Rect handedOut;
    const guide::PipWindow pip = guide::pipWindow(canvas, {550.936, 372.664, 129.024, 80.976}, QColor(Qt::red),
                                                  [&](ui::Layer&, const core::Rect& area) { handedOut = area; });
    expectRect(pip.panel->frame(), 550.936, 372.664, 129.024, 80.976);
    // The content rect is in the panel's own coordinates and stops 12 short of the top: the
    // 11-high bar plus 1. The tall case agrees: 200 - 23.2 - 1 = 175.8.
    expectRect(handedOut, 0, 0, 129.024, 68.976);
    ASSERT_EQ(pip.icons.size(), 3u);
    // Icons start 0.32 bar heights in (3.52) and step 1.5 icon sizes (10.5). A y of 71.976 centres
    // each 7-high icon in the bar, which spans 69.976 to 80.976.
    const double xs[] = {3.52, 14.02, 24.52};
    for (int k = 0; k < 3; ++k) {
        expectRect(pip.icons[k]->frame(), xs[k], 71.976, 7, 7);
        EXPECT_EQ(pip.icons[k]->superlayer(), pip.panel);
    }
    QColor border = ui::systemColor("controlAccent");
    border.setAlphaF(0.9);
    EXPECT_EQ(pip.panel->borderColor, border) << "the accent border whatever colour is asked for";
    EXPECT_EQ(pip.panel->borderWidth, 1.5);

    // The box-with-arrow icon is drawn in its holder's units with a 1.12-pt line.
    const ui::Layer& box = *pip.icons[1]->sublayers().front();
    EXPECT_NEAR(box.lineWidth, 1.12, sceneTolerance);
    ASSERT_EQ(box.path.subpaths.size(), 1u);
    EXPECT_NEAR(box.path.subpaths[0].points[2].x, 4.06, sceneTolerance);
    EXPECT_NEAR(box.path.subpaths[0].points[2].y, 2.94, sceneTolerance);
}

TEST(GuidePipWindow, TallWindowsScaleTheBarAndDefaultToTextBars)
{
    // 200 high: bar 23.2, icons 14.384 at 7.424 + k x 21.576.
    ui::Layer canvas;
    // With no callback passed, the default content fills the area.
    const guide::PipWindow pip = guide::pipWindow(canvas, {0, 0, 300, 200});
    // 7.424 is 0.32 x 23.2, 21.576 is 1.5 x 14.384, and y centres the icon in the bar that starts
    // at 176.8.
    expectRect(pip.icons[2]->frame(), 7.424 + 2 * 21.576, 176.8 + (23.2 - 14.384) / 2, 14.384, 14.384);
    // Panel: bar, three icons, then the content area under the bar.
    ASSERT_EQ(pip.panel->sublayers().size(), 5u);
    expectRect(pip.panel->sublayers().back()->frame(), 0, 0, 300, 175.8);
    // The default content gives the area 12 sublayers.
    EXPECT_EQ(pip.panel->sublayers().back()->sublayers().size(), 12u);
}

TEST(GuidePreviewPanel, ContentGetsThePanelFrameInItsParent)
{
    ui::Layer canvas;
    core::Rect handedOut;
    ui::Layer& panel = guide::previewPanel(canvas, {228.0736, 189.0064, 283.8528, 178.1472},
                                           [&](ui::Layer&, const core::Rect& rect) { handedOut = rect; });
    // Unlike the pip window's callback, this one gets the panel rectangle in the canvas's
    // coordinates, not a rectangle at the origin.
    expectRect(handedOut, 228.0736, 189.0064, 283.8528, 178.1472);
    // 5.677056 is 0.02 of the panel width 283.8528.
    EXPECT_NEAR(panel.cornerRadius, 5.677056, sceneTolerance);
    EXPECT_TRUE(panel.masksToBounds);
}

TEST(GuideCursor, PositionIsTheArrowTip)
{
    ui::Layer canvas;
    ui::Layer& pointer = guide::cursor(canvas);
    // The path's first point is the tip, at the centre of the 13 x 19 frame. Other points can lie
    // outside the frame, as (13.3, -8.9) does.
    expectRect(pointer.frame(), 0, 0, 13, 19);
    const core::Point tip = pointer.path.subpaths.at(0).points.at(0);
    EXPECT_NEAR(tip.x, 6.5, sceneTolerance);
    EXPECT_NEAR(tip.y, 9.5, sceneTolerance);
    const core::Point lowest = pointer.path.subpaths[0].points[3];
    EXPECT_NEAR(lowest.x, 13.3, sceneTolerance);
    EXPECT_NEAR(lowest.y, -8.9, sceneTolerance);

    // A two-point loop between equal points holds the pointer still, so the sample at 3 s reads
    // that place.
    ASSERT_TRUE(guide::moveLoop(pointer, {{391, 370.48}, {391, 370.48}}, {0, 1}, 16));
    const ui::Layer::Presentation seen = pointer.presentation(3);
    // Where the tip is drawn: the frame's origin at the presented position, plus the tip.
    EXPECT_NEAR(seen.position.x - pointer.anchorPoint.x * 13 + tip.x, 391, sceneTolerance);
    EXPECT_NEAR(seen.position.y - pointer.anchorPoint.y * 19 + tip.y, 370.48, sceneTolerance);
}

class GuideClickPulsesTest : public testsupport::DiagTest {};

TEST_F(GuideClickPulsesTest, PointerDipsAroundEachClick)
{
    ui::Layer pointer;
    // With a 16-second loop and a 0.03 spread, each dip runs from click - 0.03 to click + 0.03.
    // For 0.21 that is 2.88 s to 3.84 s, bottoming at 0.78 at 3.36 s.
    guide::clickPulses(pointer, {0.21, 0.56, 0.78}, 16, 0.03);
    EXPECT_EQ(pointer.animationKeys(), std::vector<std::string>{"transform.scale-loop"});
    EXPECT_NEAR(pointer.presentation(2.88).scale, 1, eased);      // 0.18
    EXPECT_NEAR(pointer.presentation(3.12).scale, 0.89, eased);   // 0.195: half way down
    EXPECT_NEAR(pointer.presentation(3.36).scale, 0.78, eased);   // 0.21
    EXPECT_NEAR(pointer.presentation(3.84).scale, 1, eased);      // 0.24
    EXPECT_NEAR(pointer.presentation(8.96).scale, 0.78, eased);   // 0.56
    EXPECT_NEAR(pointer.presentation(12.48).scale, 0.78, eased);  // 0.78
    EXPECT_NEAR(pointer.presentation(15).scale, 1, eased);
    // Only the presentation dips; the model scale stays 1.
    EXPECT_EQ(pointer.scale, 1);
    EXPECT_TRUE(diagLines().empty());
}

TEST_F(GuideClickPulsesTest, ClickTooCloseToThePreviousIsLeftOut)
{
    // 0.255 is 1.5 spreads after 0.21: its dip would start before the last one ended.
    ui::Layer pointer;
    // The 0.255 dip would start at 0.225, before the 0.21 dip ends at 0.24, so it is refused. The
    // click after it still dips.
    guide::clickPulses(pointer, {0.21, 0.255, 0.5}, 16, 0.03);
    EXPECT_EQ(diagLines(), std::vector<std::string>{"引导动画: 点击过近 0.255"});
    EXPECT_NEAR(pointer.presentation(3.36).scale, 0.78, eased);
    EXPECT_NEAR(pointer.presentation(4.08).scale, 1, eased) << "0.255 shows no dip";
    EXPECT_NEAR(pointer.presentation(8).scale, 0.78, eased);

    ui::Layer touching;
    // 0.27 - 0.06 = 0.24 equals the previous dip's end exactly, which is accepted.
    guide::clickPulses(touching, {0.21, 0.27}, 16, 0.03);
    EXPECT_NEAR(touching.presentation(4.32).scale, 0.78, eased) << "two spreads apart is enough";
    // The list still holds only the earlier line, so touching clicks log nothing.
    EXPECT_EQ(diagLines().size(), 1u);
}

class GuideCaptionPillTest : public ::testing::Test {
protected:
    // Caption tests need the Qt application that ensureQtApplication sets up before any pill is
    // built.
    void SetUp() override { testsupport::ensureQtApplication(); }
};

TEST_F(GuideCaptionPillTest, WidthCountsCharactersNotBytes)
{
    ui::Layer canvas;
    ui::Layer& pill = guide::captionPill(canvas, "已设为默认大小", {370, 26});
    // Seven characters give a width of 102.5. The pill is centred on the point (318.75 + 51.25 =
    // 370, 14 + 12 = 26), and its radius is half its 24 height.
    expectRect(pill.frame(), 318.75, 14, 102.5, 24);
    EXPECT_EQ(pill.cornerRadius, 12);
    ASSERT_EQ(pill.sublayers().size(), 1u);
    const ui::Layer& label = *pill.sublayers().front();
    // The 17.5-high label is centred in the pill: (24 - 17.5) / 2 = 3.25.
    expectRect(label.frame(), 0, 3.25, 102.5, 17.5);
    EXPECT_EQ(label.text, "已设为默认大小");
    EXPECT_EQ(label.font.weight, ui::FontSpec::Weight::semibold);
}

TEST_F(GuideCaptionPillTest, LongCaptionNearTheEdgeNarrowsAboutItsCentre)
{
    ui::Layer canvas;
    ui::Layer& pill = guide::captionPill(canvas, "Set as the default size", {610.936, 260.648});
    // The pill stays centred on 610.936 (493.872 + 234.128 / 2). The font size is only bounded,
    // because it depends on the measured text.
    expectRect(pill.frame(), 493.872, 248.648, 234.128, 24);
    const ui::Layer& label = *pill.sublayers().front();
    EXPECT_GE(label.font.points, 8);
    EXPECT_LE(label.font.points, 11.5);
}

class GuideCircleTest : public testsupport::DiagTest {};

TEST_F(GuideCircleTest, CircleDrawsItselfAndFadesWithinItsWindow)
{
    ui::Layer canvas;
    // The frame is the target grown by 6 on each side. The loop is 18 s, and the circle appears at
    // 0.6 and is gone by 0.72 of it.
    ui::Layer& circle = guide::circleGesture(canvas, {100, 100, 50, 30}, 2.6, 18, 0.6, 0.72);
    expectRect(circle.frame(), 94, 94, 62, 42);
    EXPECT_EQ(circle.path.ellipses, std::vector<core::Rect>{core::Rect(0, 0, 62, 42)});
    EXPECT_EQ(circle.strokeEnd, 0);
    EXPECT_EQ(circle.opacity, 0);
    EXPECT_EQ(circle.animationKeys(), (std::vector<std::string>{"opacity-loop", "strokeEnd-loop"}));

    // Opacity ramps from 0 at 0.59 to full by 0.62, that is, from 0.01 before to 0.02 after the
    // appear time. The stroke draws from 0.6 to 0.645, and opacity holds 1 until 0.7, then falls
    // to 0 at 0.72.
    EXPECT_NEAR(circle.presentation(10.62).opacity, 0, eased);       // 0.59
    EXPECT_NEAR(circle.presentation(10.89).opacity, 0.5, eased);     // 0.605
    EXPECT_NEAR(circle.presentation(10.8).strokeEnd, 0, eased);      // 0.6
    EXPECT_NEAR(circle.presentation(11.205).strokeEnd, 0.5, eased);  // 0.6225
    EXPECT_NEAR(circle.presentation(11.61).strokeEnd, 1, eased);     // 0.645
    EXPECT_NEAR(circle.presentation(12.6).opacity, 1, eased);        // 0.7
    EXPECT_NEAR(circle.presentation(12.96).opacity, 0, eased);       // 0.72
    EXPECT_NEAR(circle.presentation(17).strokeEnd, 1, eased);
}

TEST_F(GuideCircleTest, EarlyCircleFadesInFromTheLoopStart)
{
    // Appear at 0.004: the fade would begin at -0.006 and is held at 0 instead.
    ui::Layer canvas;
    ui::Layer& circle = guide::circleGesture(canvas, {0, 0, 10, 10}, 2.6, 10, 0.004, 0.5);
    EXPECT_EQ(circle.animationKeys(), (std::vector<std::string>{"opacity-loop", "strokeEnd-loop"}));
    EXPECT_NEAR(circle.presentation(0.12).opacity, 0.5, eased);  // 0.012, half way to 0.024
    EXPECT_TRUE(diagLines().empty());
}

TEST(GuideHighlightRing, RingSurroundsTheTargetHidden)
{
    ui::Layer canvas;
    // The frame is the target grown by the 5 margin on each side. The border is 2.5, and the ring
    // starts hidden at opacity 0.
    ui::Layer& ring = guide::highlightRing(canvas, {324.64, 65.98, 22.68, 22.68}, 5, 8);
    expectRect(ring.frame(), 319.64, 60.98, 32.68, 32.68);
    EXPECT_EQ(ring.borderWidth, 2.5);
    EXPECT_EQ(ring.borderColor, ui::systemColor("controlAccent"));
    EXPECT_EQ(ring.opacity, 0);
}
