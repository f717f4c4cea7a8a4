/*
 * Checks how guide::pelicanScene draws a cyclist scene into a host layer, and how guide::legFrames
 * and guide::pedalPoints trace the leg and pedal geometry. The scene is laid out for a 400 x 240
 * reference rectangle and scaled to fit the rectangle it is given, so most expected values are
 * reference numbers times that scale. Each fixture test draws once, then reads parts back by fixed
 * sublayer index, so the enums below must follow the order in which the scene adds its layers.
 * Animation checks sample presentation(t), with t in seconds, against each part's own period.
 */
#include "settings/guide/PelicanPedalling.h"
#include "settings/guide/PelicanScene.h"
#include "support/SceneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// Where the drawing's parts sit among the root's and the rider group's sublayers.
enum RootChild { sky, ground, sun, cloud0, cloud1, mark0, riderGroup = 10 };
// Indices into the rider group's sublayers. Gaps skip parts the tests never read, and
// groupChildCount (24) is the number of parts the scene must produce.
enum GroupChild {
    rearWheel,
    frontWheel,
    bikeFrame,
    chainring = 5,
    nearCrank = 7,
    nearPedal,
    farCrank,
    farPedal,
    wing = 13,
    firstThigh = 18,
    firstShin,
    firstFoot,
    secondThigh,
    secondShin,
    secondFoot,
    groupChildCount
};

using testsupport::expectPoint;
using testsupport::expectRect;

class PelicanScene : public testing::Test {
protected:
    // Draws with a 16-second loop and returns the root, which is the host's last sublayer. A
    // second draw on the same fixture would add a new root, and the helpers below would read that
    // one.
    const ui::Layer& draw(const core::Rect& rect)
    {
        guide::pelicanScene(host, rect, 16);
        return *host.sublayers().back();
    }
    // Both helpers read the newest root, so they are only meaningful after draw.
    const ui::Layer& rootChild(int i) const { return *host.sublayers().back()->sublayers().at(i); }
    const ui::Layer& groupChild(int i) const { return *rootChild(riderGroup).sublayers().at(i); }

    ui::Layer host;
};

TEST_F(PelicanScene, AFiveByThreeRectangleIsFilledFromItsCorner)
{
    const ui::Layer& root = draw({0, 0, 400, 240});
    expectRect(root.frame(), 0, 0, 400, 240);
    EXPECT_TRUE(root.masksToBounds);
    EXPECT_EQ(root.cornerRadius, 8);
    // Sky, ground, sun, two clouds, five road marks (indices 5 to 9) and the rider group make 11.
    ASSERT_EQ(root.sublayers().size(), 11u);
    EXPECT_EQ(rootChild(sky).kind(), ui::Layer::Kind::gradient);
    expectRect(rootChild(sky).frame(), 0, 0, 400, 240);
    expectRect(rootChild(ground).frame(), 0, 0, 400, 44);
    // At the reference size the scale is 1, so these are the scene's native coordinates: the
    // ground band spans y 0 to 44 and the sun sits near the top.
    expectRect(rootChild(sun).frame(), 322, 178, 48, 48);
    expectRect(rootChild(cloud1).frame(), 250, 194, 76, 22);
    expectRect(rootChild(mark0 + 4).frame(), 350, 18, 34, 6);
    expectRect(rootChild(riderGroup).frame(), 0, 0, 400, 240);
    ASSERT_EQ(rootChild(riderGroup).sublayers().size(), std::size_t(groupChildCount));
    expectRect(groupChild(frontWheel).frame(), 235, 44, 54, 54);
    expectRect(groupChild(chainring).frame(), 191, 60, 22, 22);

    // Away from the origin the drawing keeps to the root's own bounds.
    ui::Layer moved;
    guide::pelicanScene(moved, {10, 20, 400, 240}, 16);
    // The root moves to the given origin, but the sun keeps its 322, 178 because children are
    // placed in the root's own coordinates.
    expectRect(moved.sublayers().back()->frame(), 10, 20, 400, 240);
    expectRect(moved.sublayers().back()->sublayers().at(sun)->frame(), 322, 178, 48, 48);
}

TEST_F(PelicanScene, AWideRectangleCentresTheDrawingButNotTheSkyOrGround)
{
    // 600 x 240: the height limits the scale to 1, so the 400-wide drawing is centred with 100
    // spare on each side. The sun moves from 322 to 422, while the sky and ground stretch to the
    // full width.
    draw({0, 0, 600, 240});
    expectRect(rootChild(sky).frame(), 0, 0, 600, 240);
    expectRect(rootChild(ground).frame(), 0, 0, 600, 44);
    expectRect(rootChild(sun).frame(), 422, 178, 48, 48);
    expectRect(rootChild(riderGroup).frame(), 100, 0, 400, 240);

    // Taller: the drawing is centred vertically, the ground band rising with it.
    ui::Layer tall;
    // 200 x 240: the width limits the scale to 0.5, giving a 200 x 120 drawing centred at y (240 -
    // 120) / 2 = 60. The ground band halves to 22 and starts there, and the 54-wide wheel becomes
    // 27.
    guide::pelicanScene(tall, {0, 0, 200, 240}, 16);
    const ui::Layer& root = *tall.sublayers().back();
    expectRect(root.sublayers().at(ground)->frame(), 0, 60, 200, 22);
    expectRect(root.sublayers().at(riderGroup)->frame(), 0, 60, 200, 120);
    expectRect(root.sublayers().at(riderGroup)->sublayers().at(rearWheel)->frame(), 57.5, 22, 27, 27);
}

TEST_F(PelicanScene, StrokesScaleButATinyRectangleKeepsThemVisible)
{
    // At s = 0.1, plain scaling would make the strokes tiny (the full-size wheel border 3.78 would
    // become 0.378), so the widths checked here are the floors the scene keeps.
    draw({0, 0, 40, 24});  // s = 0.1
    const ui::Layer& wheel = groupChild(rearWheel);
    EXPECT_DOUBLE_EQ(wheel.borderWidth, 1.8);
    EXPECT_DOUBLE_EQ(wheel.sublayers().at(1)->lineWidth, 0.8);                 // spokes
    // The floored 3.2 valve mark is centred on the small wheel's middle x of 2.7.
    expectRect(wheel.sublayers().at(2)->frame(), 2.7 - 1.6, 0.162, 3.2, 3.2);  // valve mark
    EXPECT_DOUBLE_EQ(groupChild(bikeFrame).lineWidth, 2);
    EXPECT_DOUBLE_EQ(groupChild(chainring).borderWidth, 2);
    EXPECT_DOUBLE_EQ(groupChild(nearPedal).size.height, 3);
    for (int leg : {firstThigh, firstShin, secondThigh, secondShin}) EXPECT_DOUBLE_EQ(groupChild(leg).lineWidth, 2);
    EXPECT_DOUBLE_EQ(groupChild(firstFoot).lineWidth, 1.9);

    ui::Layer full;
    guide::pelicanScene(full, {0, 0, 400, 240}, 16);
    const ui::Layer& group = *full.sublayers().back()->sublayers().at(riderGroup);
    // The full-size widths lie above the floors, so they show the unfloored scaled values.
    EXPECT_NEAR(group.sublayers().at(frontWheel)->borderWidth, 3.78, 1e-12);
    expectRect(group.sublayers().at(frontWheel)->sublayers().at(2)->frame(), 27 - 1.62, 1.62, 3.24, 3.24);
    EXPECT_NEAR(group.sublayers().at(secondFoot)->lineWidth, 3.99, 1e-12);
}

TEST(PelicanLegs, FramesFollowTheFeetRoundTheCrankWithTheKneeForward)
{
    // At scale 1 the first foot starts at (219, 74), 17 right of the crank centre (202, 74).
    // Thirty-six steps of 10 degrees, plus a closing frame equal to the first, make 37 frames.
    const auto first = guide::legFrames(1, {196, 130}, 0);
    ASSERT_EQ(first.size(), 37u);
    expectPoint(first[0].hip, 196, 130);
    expectPoint(first[0].foot, 219, 74);
    expectPoint(first[0].knee, 229.745865592, 112.529551940, 1e-8);
    // Index 9 is 90 degrees on, and the foot moves from right of the centre to 17 below it.
    expectPoint(first[9].foot, 202, 57);  // a quarter turn on, clockwise
    expectPoint(first[9].knee, 212.269815950, 95.659162955, 1e-8);
    expectPoint(first[36].foot, 219, 74);

    // Phase pi starts the second foot opposite the first, at 202 - 17 = 185.
    const auto second = guide::legFrames(1, {212, 130}, pi);
    expectPoint(second[0].foot, 185, 74);
    expectPoint(second[0].knee, 220.249831849, 92.906331073, 1e-8);

    const auto half = guide::legFrames(0.5, {196, 130}, 0);
    // Scale 0.5 halves every coordinate, the hip included: 229.7459 / 2 = 114.873.
    expectPoint(half[0].knee, 114.872932796, 56.264775970, 1e-8);

    // The thigh (38) and shin (40) keep their lengths in every frame, so each knee is an
    // intersection of circles around the hip and the foot.
    for (const auto& f : first) {
        EXPECT_NEAR(std::hypot(f.knee.x - f.hip.x, f.knee.y - f.hip.y), 38, 1e-9);
        EXPECT_NEAR(std::hypot(f.foot.x - f.knee.x, f.foot.y - f.knee.y), 40, 1e-9);
    }
}

TEST(PelicanLegs, ATieBetweenTheKneesTakesTheOneBelowTheLine)
{
    // Hip level with the foot: both knees share an x.
    const auto frames = guide::legFrames(1, {150, 74}, 0);
    // With the hip and foot both at y 74, the two intersections mirror across that line. The knee
    // chosen has y 55.82, below 74.
    expectPoint(frames[0].knee, 183.369565217, 55.821107921, 1e-8);
}

TEST(PelicanLegs, PedalsCircleTheChainringThreeUnitsBelowTheFeet)
{
    // Nine points are eight 45-degree steps plus the closing one. Each sits 3 below the foot at
    // the same angle, so index 2 is (202, 54) against the foot's (202, 57).
    const auto near = guide::pedalPoints(1, 0);
    ASSERT_EQ(near.size(), 9u);
    expectPoint(near[0], 219, 71);
    expectPoint(near[2], 202, 54);
    expectPoint(near[4], 185, 71);
    expectPoint(near[6], 202, 88);
    expectPoint(near[8], 219, 71);
    // Scale 2 with phase pi doubles the far pedal's start (185, 71).
    expectPoint(guide::pedalPoints(2, pi)[0], 370, 142);
}

TEST_F(PelicanScene, LegLayersRestOnTheirFirstFrame)
{
    draw({0, 0, 400, 240});
    // With no animation applied, the leg paths hold frame 0 of legFrames, so these values match
    // the PelicanLegs numbers.
    const auto& thigh = groupChild(firstThigh).path.subpaths.at(0).points;
    expectPoint(thigh.at(0), 196, 130);
    expectPoint(thigh.at(1), 229.745865592, 112.529551940, 1e-8);
    const auto& foot = groupChild(firstFoot).path.subpaths.at(0).points;
    // The foot is a 15-long segment on y 74 that starts 3.75 behind the foot point 219.
    expectPoint(foot.at(0), 215.25, 74);
    expectPoint(foot.at(1), 230.25, 74);
    expectPoint(groupChild(secondShin).path.subpaths.at(0).points.at(1), 185, 74);
    EXPECT_EQ(groupChild(firstShin).animationKeys(), std::vector<std::string>{"pedal-path"});
    // The second leg is drawn over the first, fainter.
    EXPECT_EQ(groupChild(firstShin).strokeColor.alphaF(), 1);
    EXPECT_NEAR(groupChild(secondShin).strokeColor.alphaF(), 0.8, 1e-3);
}

TEST_F(PelicanScene, EveryPartMovesOnItsOwnPeriod)
{
    draw({0, 0, 400, 240});
    // Wheels and cranks turn clockwise once per 3.6 s, evenly.
    EXPECT_NEAR(groupChild(rearWheel).presentation(0.9).rotation, -pi / 2, 1e-9);
    EXPECT_NEAR(groupChild(farCrank).presentation(1.8).rotation, 0, 1e-9);
    EXPECT_NEAR(groupChild(nearCrank).presentation(3.6 + 0.9).rotation, -pi / 2, 1e-9);
    EXPECT_EQ(groupChild(rearWheel).animationKeys(), std::vector<std::string>{"transform.rotation-loop"});

    // The pedal stays level while it goes round; the feet follow it 3 units higher.
    expectPoint(groupChild(nearPedal).presentation(0.9).position, 202, 54);
    expectPoint(groupChild(farPedal).presentation(0).position, 185, 71);
    const ui::LayerPath shin = groupChild(firstShin).presentation(0.9).path;
    expectPoint(shin.subpaths.at(0).points.at(1), 202, 57);

    // The wing swings from -0.28 at the start to 0.38 at 0.66 s.
    EXPECT_NEAR(groupChild(wing).presentation(0).rotation, -0.28, 1e-12);
    EXPECT_NEAR(groupChild(wing).presentation(0.66).rotation, 0.38, 1e-12);
    // (200, 120) is the centre of the group's 400 x 240 frame, reached at 2.0 s. At 1.0 s the
    // group is 3.2 higher.
    expectPoint(rootChild(riderGroup).presentation(1.0).position, 200, 123.2);
    expectPoint(rootChild(riderGroup).presentation(2.0).position, 200, 120);

    // Clouds drift apart over 9.6 s, road marks run left every 3.3 s.
    expectPoint(rootChild(cloud0).presentation(4.8).position, 98 - 13, 197, 1e-6);
    expectPoint(rootChild(cloud1).presentation(4.8).position, 288 + 13, 205, 1e-6);
    // Mark 0 starts 42 right of 31 and, just before 3.3 s, is 84 left of it, so it covers 126 per
    // cycle.
    expectPoint(rootChild(mark0).presentation(0).position, 31 + 42, 21);
    expectPoint(rootChild(mark0).presentation(3.3 - 1e-9).position, 31 - 84, 21, 1e-6);
}

}  // namespace
