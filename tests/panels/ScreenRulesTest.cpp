/*
 * Checks the screen rules that keep mini windows off virtual screens. They cover splitting the
 * screen list, deciding whether a frame lies on a virtual screen, picking a real screen and a
 * fallback frame, detecting screen changes, and formatting layout log lines. Every case builds its
 * screens with the local helper, whose visible frame is the frame less 25 pt of height. The
 * DiagTest fixture gathers diagnostic lines, and the criterion tests read them to check that each
 * switch of rule is logged once.
 */
#include "panels/rules/PanelLayoutLog.h"
#include "panels/rules/ScreenRules.h"

#include "support/DiagLines.h"

#include <gtest/gtest.h>

using core::Rect;
using panels::ScreenSplit, panels::VirtualScreenCriterion, panels::arrangedLine, panels::clearOfVirtualScreens,
    panels::firstLegalCandidate, panels::framesOf, panels::legalizedFrame, panels::nearestRealScreen,
    panels::realTopLeftFrame, panels::rebuildSizeLine, panels::reconfigurationLine, panels::rescueLine,
    panels::rollbackGiveUpLine, panels::rollbackLine, panels::screenChanged, panels::splitScreens,
    panels::visibleFramesOf, panels::whollyInside;

namespace {

// The visible frame keeps the frame's origin and width and is 25 pt shorter, so builtIn's visible
// frame is 1512×957 and external's is 1920×1055; the clamping numbers below rest on this.
ui::Screen screen(desktop::DisplayID id, const Rect& frame, const std::string& name)
{
    ui::Screen s;
    s.displayID = id;
    s.frame = frame;
    s.visibleFrame = Rect(frame.x(), frame.y(), frame.width(), frame.height() - 25);
    s.localizedName = name;
    return s;
}

// builtIn and external sit side by side with the seam at x = 1512. Both parking screens use id 7:
// parkingApart lies far to the right of both, and parkingOverlapping covers builtIn's x range 1000
// to 1512, a 512×982 overlap.
const ui::Screen builtIn = screen(1, Rect(0, 0, 1512, 982), "内建");
const ui::Screen external = screen(3, Rect(1512, 0, 1920, 1080), "外接");
const ui::Screen parkingApart = screen(7, Rect(5000, 0, 1920, 1080), "虚拟");
const ui::Screen parkingOverlapping = screen(7, Rect(1000, 0, 1920, 1080), "虚拟");

// Builds a split by hand, with no predicate, so a test can pair any screens as real or virtual.
ScreenSplit splitOf(std::vector<ui::Screen> real, std::vector<ui::Screen> virtualScreens)
{
    return ScreenSplit{std::move(real), std::move(virtualScreens)};
}

}  // namespace

class ScreenRulesTest : public testsupport::DiagTest {};

TEST_F(ScreenRulesTest, VirtualScreensAreSplitOffInListOrder)
{
    // Id 7 is the only virtual id; the checks show that both halves keep the input order.
    const auto split = splitScreens({builtIn, parkingApart, external}, [](desktop::DisplayID id) { return id == 7; });
    ASSERT_EQ(split.real.size(), 2u);
    EXPECT_EQ(split.real[0].displayID, 1u);
    EXPECT_EQ(split.real[1].displayID, 3u);
    ASSERT_EQ(split.virtualScreens.size(), 1u);
    EXPECT_EQ(split.virtualScreens[0].displayID, 7u);
}

TEST_F(ScreenRulesTest, AnOverlapSwitchesToTheCentreRuleAndEachChangeIsLoggedOnce)
{
    // One criterion is kept across every call because it remembers which rule it last used and
    // logs only when that changes.
    VirtualScreenCriterion criterion;
    const auto apart = splitOf({builtIn}, {parkingApart});
    const auto overlapping = splitOf({builtIn}, {parkingOverlapping});
    const Rect touching(4900, 100, 300, 200);  // centre outside the parking screen
    const Rect halfOver(800, 100, 300, 200);   // centre (950, 200): on the real screen only

    // With apart screens any intersection hits: touching reaches x = 5200, past the parking
    // screen's left edge at 5000. The first rule in force is not a change, so nothing is logged.
    EXPECT_TRUE(criterion.hits(touching, apart));
    EXPECT_FALSE(criterion.hits(Rect(100, 100, 300, 200), apart));
    EXPECT_TRUE(diagLines().empty());

    // Under overlap only the centre counts: halfOver's centre x 950 is left of 1000, while the
    // next frame's centre x 1250 is inside. The strict rule is refused, and all three calls
    // together yield a single log line.
    EXPECT_FALSE(criterion.hits(halfOver, overlapping));
    EXPECT_TRUE(criterion.hits(Rect(1100, 100, 300, 200), overlapping));
    EXPECT_FALSE(criterion.strictUsable(overlapping));

    // Returning to apart screens brings back the any-intersection rule and logs the second line.
    EXPECT_TRUE(criterion.hits(touching, apart));
    EXPECT_TRUE(criterion.strictUsable(apart));

    const std::vector<std::string> expected{
        "小窗越界判据: 虚拟屏与真屏**有重叠**（虚拟 ∩ 内建 = 512×982）⇒ "
        "退化【中心落在虚拟屏内】，任意交叉在此排列下不成立（虚拟屏 1 块 / 真屏 1 块）",
        "小窗越界判据: 虚拟屏与真屏不重叠 ⇒ 启用【任意交叉】（虚拟屏 1 块 / 真屏 1 块）",
    };
    EXPECT_EQ(diagLines(), expected);
}

TEST_F(ScreenRulesTest, WithoutAVirtualScreenNothingHitsAndNothingIsLogged)
{
    VirtualScreenCriterion criterion;
    const auto none = splitOf({builtIn, external}, {});
    // With no virtual screen even a frame far out hits nothing, the strict rule is unavailable,
    // and no line is logged.
    EXPECT_FALSE(criterion.hits(Rect(5000, 0, 300, 200), none));
    EXPECT_FALSE(criterion.strictUsable(none));
    EXPECT_TRUE(diagLines().empty());
}

TEST(NearestRealScreen, LargestOverlapThenNearestCentreFirstWinsTies)
{
    // Three 1000-wide screens in a row; listed without right, left and far leave a 1000-pt gap.
    const ui::Screen left = screen(1, Rect(0, 0, 1000, 800), "左");
    const ui::Screen right = screen(2, Rect(1000, 0, 1000, 800), "右");
    const ui::Screen far = screen(3, Rect(2000, 0, 1000, 800), "远");
    const std::optional<ui::Screen> main = left;

    // The frame spans 900 to 1100, 100 pt on each of left and right, so the tie goes to whichever
    // is listed first. At 950 the overlap is 50 against 150, so right wins.
    EXPECT_EQ(nearestRealScreen(Rect(900, 100, 200, 100), splitOf({left, right}, {}), main)->displayID, 1u);
    EXPECT_EQ(nearestRealScreen(Rect(900, 100, 200, 100), splitOf({right, left}, {}), main)->displayID, 2u);
    EXPECT_EQ(nearestRealScreen(Rect(950, 100, 200, 100), splitOf({left, right}, {}), main)->displayID, 2u);
    // Off every screen: the one nearest the centre, the first at equal distance.
    EXPECT_EQ(nearestRealScreen(Rect(3000, 100, 100, 100), splitOf({left, right}, {}), main)->displayID, 2u);
    // Centre (1500, 400) lies in the gap, 500 pt from left's edge and from far's, so again the
    // first listed wins.
    EXPECT_EQ(nearestRealScreen(Rect(1450, 350, 100, 100), splitOf({left, far}, {}), main)->displayID, 1u);
    EXPECT_EQ(nearestRealScreen(Rect(1450, 350, 100, 100), splitOf({far, left}, {}), main)->displayID, 3u);
    // No real screen: the main screen, or nothing.
    EXPECT_EQ(nearestRealScreen(Rect(0, 0, 10, 10), splitOf({}, {far}), main)->displayID, 1u);
    EXPECT_FALSE(nearestRealScreen(Rect(0, 0, 10, 10), splitOf({}, {far}), std::nullopt));
}

TEST(ScreenCandidates, LegalizedAndTopLeftFramesKeepTheSize)
{
    // The real screens are builtIn and external, so on external the visible frame ends at x 3432
    // and y 1055.
    const auto split = splitOf({builtIn, external}, {parkingApart});
    // Mostly on the external screen, hanging over its right edge.
    EXPECT_EQ(legalizedFrame(Rect(3300, 900, 342, 214), split, builtIn), Rect(3090, 841, 342, 214));
    // A visible frame 1 pt tall cannot hold a 214-pt frame, so no legal frame exists and the
    // result is empty.
    ui::Screen sliver = builtIn;
    sliver.visibleFrame = Rect(0, 0, 1512, 1);
    EXPECT_FALSE(legalizedFrame(Rect(10, 10, 342, 214), splitOf({sliver}, {}), std::nullopt));

    // Placed 16 pt in from the left and 16 pt inside the upper edge of the first real screen's
    // visible frame, taking larger y as higher: 957 − 16 − 214 = 727.
    EXPECT_EQ(realTopLeftFrame({342, 214}, split, std::nullopt), Rect(16, 727, 342, 214));
    // With no real screen, the given main screen (here external) is used instead: 1512 + 16 = 1528
    // and 1055 − 16 − 214 = 825. With neither, there is no frame.
    EXPECT_EQ(realTopLeftFrame({342, 214}, splitOf({}, {parkingApart}), external), Rect(1528, 825, 342, 214));
    EXPECT_FALSE(realTopLeftFrame({342, 214}, splitOf({}, {parkingApart}), std::nullopt));
}

TEST_F(ScreenRulesTest, TheFirstPresentCandidateOffTheVirtualScreensIsChosen)
{
    VirtualScreenCriterion criterion;
    const auto split = splitOf({builtIn}, {parkingApart});
    const Rect onParking(5100, 100, 342, 214);
    const Rect onReal(16, 727, 342, 214);

    // Candidates are tried in order, skipping absent frames and any the criterion says lie on a
    // virtual screen; the result is the index of the first one left, here 2.
    EXPECT_EQ(firstLegalCandidate(
                  {{onParking, "回到动作前位置"}, {std::nullopt, "最近真屏等价点"}, {onReal, "真屏可见区左上角"}},
                  criterion, split),
              2u);
    // Candidates that are all on the parking screen or absent give no index, as does an empty
    // list.
    EXPECT_FALSE(firstLegalCandidate({{onParking, "a"}, {std::nullopt, "b"}, {onParking, "c"}}, criterion, split));
    // Without a virtual screen onParking hits nothing, so the first present candidate, index 1, is
    // taken.
    EXPECT_EQ(
        firstLegalCandidate({{std::nullopt, "a"}, {onParking, "b"}, {onReal, "c"}}, criterion, splitOf({builtIn}, {})),
        1u);
    EXPECT_FALSE(firstLegalCandidate({}, criterion, split));
}

TEST_F(ScreenRulesTest, ALaidOutFrameMovesTheShortestWayOffAVirtualScreenOverlappingTheRealOne)
{
    VirtualScreenCriterion criterion;
    // tiled spans x 1154 to 1496 and y 727 to 941, with centre (1325, 834).
    const Rect tiled(1154, 727, 342, 214);
    // Over the right of the built-in screen: to the left, the centre just outside.
    const auto right = splitOf({builtIn}, {parkingOverlapping});
    // The overlap puts the centre rule in force. The only way clear runs left, to x 828, whose
    // centre x 999 is just left of the virtual screen's edge at 1000.
    EXPECT_EQ(clearOfVirtualScreens(tiled, criterion, right, builtIn), Rect(828, 727, 342, 214));
    // A frame whose centre already lies off the virtual screen comes back unchanged.
    EXPECT_EQ(clearOfVirtualScreens(Rect(16, 727, 342, 214), criterion, right, builtIn), Rect(16, 727, 342, 214));
    // Over its upper part: down.
    const auto upper = splitOf({builtIn}, {screen(7, Rect(0, 500, 1512, 982), "虚拟")});
    // The virtual screen starts at y 500 and covers the full width, so the frame moves to lower y:
    // 392 + 107 = 499, just below 500.
    EXPECT_EQ(clearOfVirtualScreens(tiled, criterion, upper, builtIn), Rect(1154, 392, 342, 214));
    // Over all of it: no clear place, so the frame stays.
    const auto covered = splitOf({builtIn}, {screen(7, Rect(0, 0, 1512, 982), "虚拟")});
    EXPECT_EQ(clearOfVirtualScreens(tiled, criterion, covered, builtIn), tiled);
}

TEST(ScreenChange, GainingLosingOrSwitchingAScreenCounts)
{
    // Ids compare as optionals: any difference, including gaining or losing one, counts, and two
    // absent ids do not.
    EXPECT_FALSE(screenChanged(3u, 3u));
    EXPECT_TRUE(screenChanged(3u, 1u));
    EXPECT_TRUE(screenChanged(3u, std::nullopt));
    EXPECT_TRUE(screenChanged(std::nullopt, 1u));
    EXPECT_FALSE(screenChanged(std::nullopt, std::nullopt));
}

TEST(ScreenChange, AResizedScreenCountsOnlyWhereResizesCountAndAWorkAreaNeverDoes)
{
    ui::Screen shrunk = builtIn;
    shrunk.frame = Rect(0, 0, 1280, 720);
    shrunk.visibleFrame = Rect(0, 0, 1280, 695);
    ui::Screen withDock = builtIn;
    withDock.visibleFrame = Rect(0, 48, 1512, 909);
    // Each case runs with and without resizes counting; SCOPED_TRACE tags any failure with the
    // flag.
    for (const bool resizeCounts : {false, true}) {
        SCOPED_TRACE(resizeCounts);
        EXPECT_FALSE(screenChanged(builtIn, 1u, builtIn.frame, resizeCounts));
        // Only a changed full frame is a resize; a changed visible frame alone, as in withDock,
        // never counts.
        EXPECT_EQ(screenChanged(shrunk, 1u, builtIn.frame, resizeCounts), resizeCounts);
        EXPECT_FALSE(screenChanged(withDock, 1u, builtIn.frame, resizeCounts));
        // The id still decides first; no frame sized for yet leaves it alone.
        EXPECT_TRUE(screenChanged(external, 1u, builtIn.frame, resizeCounts));
        EXPECT_TRUE(screenChanged(std::nullopt, 1u, builtIn.frame, resizeCounts));
        // With no frame sized for, the changed size of shrunk is not compared.
        EXPECT_FALSE(screenChanged(shrunk, 1u, std::nullopt, resizeCounts));
    }
}

TEST(ScreenChange, AFrameIsWhollyOnScreensOnlyWhereEveryPartOfItIs)
{
    // framesOf takes full frames and visibleFramesOf visible ones; only the last case uses the
    // latter.
    const std::vector<Rect> sideBySide = framesOf({builtIn, external});
    const std::vector<Rect> builtInOnly = framesOf({builtIn});
    EXPECT_TRUE(whollyInside(Rect(100, 100, 300, 200), sideBySide));
    // Across the seam, and into the part of the taller screen the other lacks.
    EXPECT_TRUE(whollyInside(Rect(1400, 100, 300, 200), sideBySide));
    EXPECT_TRUE(whollyInside(Rect(1600, 900, 300, 150), sideBySide));
    // Below the shorter screen's top, beside the taller one: a corner is off both.
    EXPECT_FALSE(whollyInside(Rect(1400, 900, 300, 150), sideBySide));
    // This frame reaches x 1553, 41 pt past builtIn's right edge, with no screen beside it.
    EXPECT_FALSE(whollyInside(Rect(1250, 40, 303, 200), builtInOnly));
    EXPECT_FALSE(whollyInside(Rect(-10, 100, 300, 200), sideBySide));
    // An empty list contains nothing.
    EXPECT_FALSE(whollyInside(Rect(100, 100, 300, 200), {}));
    // Between two screens with a gap.
    EXPECT_FALSE(whollyInside(Rect(1400, 100, 300, 200), framesOf({builtIn, screen(3, Rect(1600, 0, 1920, 1080), "外接")})));
    // On the screen, but over the menu bar.
    EXPECT_FALSE(whollyInside(Rect(100, 900, 300, 82), visibleFramesOf({builtIn})));
}

TEST(PanelLayoutLog, LinesUseRoundedWholeNumbersAndAQuestionMarkForNoApplication)
{
    // Coordinates and sizes are written as whole numbers: 5100.4 as 5100, 99.6 as 100, 342.6 as
    // 343, and 200.5 as 200.
    EXPECT_EQ(rollbackLine("Safari", 42, "拖动", Rect(5100.4, 99.6, 342.6, 214.1), "回到动作前位置",
                           Rect(100, 200.5, 342.6, 214.1)),
              "小窗越界回滚: [Safari] #42 拖动后压在虚拟屏上（5100,100 343x214）⇒ 回到动作前位置 → 100,200 343x214");
    // An absent application name shows as a question mark.
    EXPECT_EQ(rollbackGiveUpLine(std::nullopt, 7, "边缘缩放"),
              "小窗越界回滚: [?] #7 边缘缩放后压在虚拟屏上，但三个落点都不可用 ⇒ 放弃（窗口留在原地，不做重试）");
    EXPECT_EQ(rescueLine("Notes", 9, "内建"),
              "小窗自愈: [Notes] #9 压在虚拟屏上（用户看不见、关不掉）→ 先拉回真屏 内建，随后重排");
    // The diagonal is that of the screen rectangle, √(1512² + 950²) ≈ 1785.7 → 1786. The area
    // comes from the unrounded size, 342.6 × 214.1 ≈ 73350.7 → 73351.
    EXPECT_EQ(rebuildSizeLine("Notes", {342.6, 214.1}, Rect(0, 0, 1512, 950), core::Size{1200, 750}),
              "显示器变化: [Notes] 重算尺寸 → 343x214 屏对角线=1786 面积=73351 源在屏=1200x750");
    // An absent source size is written as a fixed word in place of dimensions.
    EXPECT_EQ(rebuildSizeLine(std::nullopt, {342.6, 214.1}, Rect(0, 0, 1512, 950), std::nullopt),
              "显示器变化: [?] 重算尺寸 → 343x214 屏对角线=1786 面积=73351 源在屏=离屏");
    EXPECT_EQ(arrangedLine(3), "显示器变化: 已自动排列 3 扇小窗（右缘竖排）");
    EXPECT_EQ(reconfigurationLine(2),
              "显示器配置变化: 2 扇换屏小窗重算尺寸，全部小窗自动排列（同屏未换的只动位置不动尺寸）");
}
