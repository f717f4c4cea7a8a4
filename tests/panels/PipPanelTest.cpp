/*
 * Exercises the picture-in-picture panel end to end on PanelFixture's simulated desktop: creation
 * and sizing, closing, a lost source, the permission hint, mirror callbacks, per-panel overrides,
 * tiling, dragging, resizing and the fading chrome. Each test creates panels with makePanel. It
 * then advances the fixture's clock so timers and queued main-thread work run, and checks frames,
 * view alphas and the fixture's log lines. Panel frames use bottom-up screen coordinates, while
 * at() and source window rectangles measure from the top. PipPanel::all() is the shared registry
 * that the close tests read.
 */
#include "PanelFixture.h"

#include "capture/MirrorView.h"
#include "foundation/L10n.h"
#include "panels/views/GripView.h"
#include "panels/rules/PanelGeometry.h"
#include "panels/views/TopBarView.h"
#include "parking/WindowParking.h"
#include "panels/views/BarButton.h"
#include "platform/sim/SimWorld.h"

#include <QLabel>

#include <cmath>

namespace {

using desktop::EventType;
using paneltest::PanelFixture, paneltest::sourceID, paneltest::visibleFrame;

class PipPanelTest : public PanelFixture {};

// Midpoint of a frame, used to check that a panel is centred on its source and keeps its centre
// when resized.
core::Point centre(const core::Rect& r) { return {r.midX(), r.midY()}; }

TEST_F(PipPanelTest, ANewPanelIsSizedForItsSourceAndCentredOnIt)
{
    PipPanel* panel = makePanel();
    // The default source is 800 × 600, so pipSize gets a 4:3 aspect and the multiplier 1.2 that a
    // new panel uses when no setting is stored.
    const core::Size expected = panels::pipSize(visibleFrame, 1.2, 800.0 / 600.0);
    EXPECT_NEAR(panel->frame().width(), expected.width, 1e-9);
    EXPECT_NEAR(panel->frame().height(), expected.height, 1e-9);
    // The source's centre (500, 400) from the top is (500, 582) in screen coordinates.
    EXPECT_NEAR(centre(panel->frame()).x, 500, 1e-9);
    EXPECT_NEAR(centre(panel->frame()).y, 582, 1e-9);
    // Mini panels float at level 3; PreviewTest expects their previews at level 4, one above.
    EXPECT_EQ(panel->level(), 3);
    EXPECT_EQ(panel->title(), "Glimra · Notes");
    // Each name is wrapped in Unicode first-strong isolate and pop directional isolate marks, so a
    // right-to-left name cannot reorder the separator.
    EXPECT_EQ(panel->content->topBar().titleText(), "\u2068Notes\u2069 · \u2068Notes\u2069");
    // The panel remembers the screen it was last sized for, here display 1, the only screen so
    // far.
    EXPECT_EQ(panel->lastSizedScreenID, std::optional<desktop::DisplayID>(1));
    EXPECT_EQ(PipPanel::all(), std::vector<PipPanel*>{panel});
    // The first panel raises the shared flag WindowParking reads; the closing test checks that it
    // falls after the last panel goes.
    EXPECT_TRUE(WindowParking::hasMiniWindows.load());
}

TEST_F(PipPanelTest, CreationClampsUnusableSettingsAndThinSources)
{
    // A multiplier of 0 would give a 2 pt panel: it is clamped to the smallest, 0.5.
    defaults::Defaults::standard().set("pipDefaultSizeMultiplier", 0.0);
    // A source one point high would have a 600:1 aspect, so the expected size uses the 1.6 aspect
    // that a near-zero height falls back to.
    addWindow(42, 501, {1400, 970, 600, 1}, "Thin");
    PipPanel* thin = makePanel(501);
    const core::Size expected = panels::pipSize(visibleFrame, 0.5, 1.6);
    EXPECT_NEAR(thin->frame().width(), expected.width, 1e-9);
    EXPECT_NEAR(thin->frame().height(), expected.height, 1e-9);
    // Centred on a source partly off screen, then kept inside the visible frame.
    EXPECT_EQ(thin->frame().maxX(), visibleFrame.maxX());
    EXPECT_EQ(thin->frame().minY(), visibleFrame.minY());
}

TEST_F(PipPanelTest, TheDefaultScreenSettingPicksTheFirstRealScreen)
{
    desktop::DisplayInfo second;
    second.id = 2;
    // Display 2 starts at x = 1512, just right of display 1, so the source at x = 2000 lies on it.
    second.frame = {1512, 0, 1920, 1080};
    second.visibleFrame = {1512, 0, 1920, 1080};
    second.scale = 1;
    second.name = "Display 2";
    world().addDisplay(second);
    addWindow(42, 502, {2000, 200, 800, 500}, "Far");

    // With no screen setting, the panel opens on its source's own screen.
    PipPanel* onSource = makePanel(502);
    EXPECT_EQ(PipPanel::screenID(onSource->screen()), std::optional<desktop::DisplayID>(2));

    // The setting 0 overrides the source's screen with the first real screen, and the panel is
    // sized for that screen.
    defaults::Defaults::standard().set("pipDefaultScreen", 0);
    PipPanel* onFirst = makePanel(502);
    EXPECT_EQ(PipPanel::screenID(onFirst->screen()), std::optional<desktop::DisplayID>(1));
    EXPECT_EQ(onFirst->lastSizedScreenID, std::optional<desktop::DisplayID>(1));
}

TEST_F(PipPanelTest, ClosingKeepsTheOthersInOrderAndHappensOnce)
{
    PipPanel* first = makePanel();
    PipPanel* middle = makePanel();
    PipPanel* last = makePanel();
    QPointer<PipPanel> closed(middle);

    // A plain close unregisters the panel at once and stops its mirror, but the widget lives on
    // until the event loop runs.
    middle->closePanel(false);
    EXPECT_EQ(PipPanel::all(), (std::vector<PipPanel*>{first, last}));
    EXPECT_TRUE(middle->mirror->isStopped());
    // Even animated, the second call must not re-register, log or schedule another delete.
    middle->closePanel(true);  // a second close does nothing
    clock().runUntilIdle();
    EXPECT_TRUE(closed.isNull());  // deleted once ordered out

    // The animated close fades for 0.15 s before the panel goes.
    QPointer<PipPanel> fading(first);
    first->closePanel(true);
    // The panel leaves the registry when the fade starts, not when it ends.
    EXPECT_EQ(PipPanel::all(), std::vector<PipPanel*>{last});
    clock().advance(0.1);
    ASSERT_FALSE(fading.isNull());
    EXPECT_TRUE(fading->isVisible());
    clock().advance(0.1);
    clock().runUntilIdle();
    EXPECT_TRUE(fading.isNull());

    // A close request from outside ends the panel as its close button does.
    QPointer<PipPanel> requested(last);
    // A close from the window system goes the same way: unregistering, stopping the mirror and
    // deleting later.
    last->close();
    EXPECT_TRUE(PipPanel::all().empty());
    EXPECT_TRUE(requested->mirror->isStopped());
    clock().advance(0.2);
    clock().runUntilIdle();
    EXPECT_TRUE(requested.isNull());
    EXPECT_FALSE(WindowParking::hasMiniWindows.load());
    // The zero-panel count log line appears exactly once across all three closes.
    EXPECT_EQ(linesWith("小窗镜像: 现在 0 个小窗").size(), 1u);
}

TEST_F(PipPanelTest, AGoneSourceClosesItsPanelOnTheSecondTick)
{
    PipPanel* panel = makePanel();
    QPointer<PipPanel> held(panel);
    // The source vanishes one second in; the panel checks periodically, so nothing reacts before
    // the next tick.
    clock().advance(1);
    world().removeWindow(sourceID);

    clock().advance(4.9);  // 5.9 s after creation: no tick yet
    EXPECT_TRUE(linesWith("源窗口疑似已关闭").empty());
    clock().advance(0.2);
    // The first tick that misses the window only starts debouncing. The closing hint shows and the
    // panel stays registered.
    EXPECT_EQ(linesWith("源窗口疑似已关闭，开始防抖 id=500").size(), 1u);
    EXPECT_TRUE(panel->sourceClosing());
    EXPECT_EQ(panel->content->hints().showing(), panels::HintKind::closing);
    EXPECT_TRUE(PipPanel::isRegistered(panel));

    clock().advance(1.0);
    // The next tick, within one more second, confirms the loss, logs source id 500 and closes the
    // panel; the delete waits for the loop.
    EXPECT_EQ(linesWith("源窗口已销毁，自动关闭小窗 id=500").size(), 1u);
    EXPECT_TRUE(PipPanel::all().empty());
    clock().advance(1);
    EXPECT_TRUE(held.isNull());
}

// Without the screen-recording grant no frame comes; the hint names the cause in the
// interface language, both of its lines from one translation.
TEST_F(PipPanelTest, TheThreeSecondCheckTellsOfAMissingGrantInTheInterfaceLanguage)
{
    defaults::Defaults::standard().set("appLanguage", 2);  // English
    // With recording refused, no frame arrives; the 3 s check logs no frame together with the
    // failed preflight.
    world().setScreenRecordingAllowed(false);
    PipPanel* panel = makePanel();
    panel->orderFront();
    clock().advance(3.1);
    EXPECT_EQ(linesWith("3s自检: 无帧 且 preflightScreen=false → 权限未生效").size(), 1u);
    const std::string shown = panel->content->statusLabel().text().toStdString();
    // The label holds the translation of the whole two-line key; the checks below make sure no
    // untranslated text is left and the line break survives.
    EXPECT_EQ(shown, L10n::t("屏幕录制权限未生效\n请在系统设置授权后，从菜单栏 Glimra 点「授权后重启 Glimra 以生效」"));
    EXPECT_EQ(shown.find("屏幕录制"), std::string::npos) << shown;
    EXPECT_NE(shown.find('\n'), std::string::npos);
}

TEST_F(PipPanelTest, HostCallbacksReachTheViewOnTheMainQueue)
{
    PipPanel* panel = makePanel();
    clock().runUntilIdle();

    // Each mirror callback is posted to the main queue, so until the queue runs the view keeps its
    // full-frame region.
    panel->mirror->onContentRegion(core::Rect(0.1, 0, 0.8, 1));
    EXPECT_EQ(panel->content->baseContentRegion(), core::Rect(0, 0, 1, 1));  // not yet
    panel->mirror->onSourceFrozen(true);
    panel->mirror->onCaptureDead();
    clock().runUntilIdle();
    EXPECT_EQ(panel->content->baseContentRegion(), core::Rect(0.1, 0, 0.8, 1));
    EXPECT_EQ(panel->content->hints().showing(), panels::HintKind::captureDead);
    // A frozen source also turns on the full-screen hint, which is separate from the hint label
    // that shows captureDead.
    EXPECT_TRUE(panel->content->fullscreenHintActive());

    // The doze hint is not showing any more, so withdrawing it leaves the label alone.
    panel->mirror->onSourceFrozen(false);
    clock().runUntilIdle();
    EXPECT_EQ(panel->content->hints().showing(), panels::HintKind::captureDead);
    EXPECT_FALSE(panel->content->fullscreenHintActive());

    // A late callback of a closed panel does nothing.
    auto callback = panel->mirror->onCaptureDead;
    panel->closePanel(false);
    callback();
    clock().runUntilIdle();
    EXPECT_TRUE(PipPanel::all().empty());

    // The park request is answered on the calling thread by parking.
    PipPanel* other = makePanel();
    // This callback returns a value, so it answers at once with parking's outcome; here the rescue
    // fails.
    EXPECT_EQ(other->mirror->onFrozenByOcclusion(sourceID), WindowParking::RescueOutcome::failed);
}

TEST_F(PipPanelTest, OverridesChangeBadgesAndTheStream)
{
    PipPanel* panel = makePanel();
    PipPanel* other = makePanel();
    auto& bar = panel->content->topBar();

    // 120 is clamped to 60. The override shows on the badge and changes only this panel's stream,
    // while the other keeps the default 30.
    panel->applyFrameRateChoice(120);
    clock().runUntilIdle();
    EXPECT_EQ(panel->frameRateOverride, std::optional<int>(60));
    EXPECT_EQ(bar.rateButton->text().toStdString(), "60 fps");
    EXPECT_EQ(panel->mirror->frameRate(), 60);
    EXPECT_EQ(other->mirror->frameRate(), 30);

    panel->applyOpacityChoice(0.5);
    EXPECT_EQ(bar.opacityButton->text().toStdString(), "50%");
    // Opacity acts on the mirror view; the fill view behind it stays at alpha 0.
    EXPECT_DOUBLE_EQ(views::viewAlpha(panel->content->mirrorView()), 0.5);
    EXPECT_DOUBLE_EQ(views::viewAlpha(panel->content->fillView()), 0.0);

    // Set as default: the other panel's override equal to the new default goes too.
    other->applyOpacityChoice(0.5);
    // Storing 0.5 as the default clears this override and any other panel's override equal to it,
    // writes pipOpacity and shows a timed hint that is gone by 1.7 s.
    panel->setOpacityValueAsDefault();
    EXPECT_FALSE(panel->opacityOverride);
    EXPECT_FALSE(other->opacityOverride);
    EXPECT_DOUBLE_EQ(*defaults::Defaults::standard().number("pipOpacity"), 0.5);
    EXPECT_EQ(panel->content->hints().showing(), panels::HintKind::timed);
    clock().advance(1.7);
    EXPECT_EQ(panel->content->hints().showing(), panels::HintKind::none);

    const core::Point before = centre(panel->frame());
    // Resizing keeps the centre. The log line counts applied sizes, so repeating the same
    // multiplier adds nothing.
    panel->applySizeChoice(2.0);
    EXPECT_EQ(bar.sizeButton->text().toStdString(), "2×");
    const core::Size expected = panels::pipSize(visibleFrame, 2.0, 800.0 / 600.0);
    EXPECT_NEAR(panel->frame().width(), expected.width, 1e-9);
    EXPECT_NEAR(centre(panel->frame()).x, before.x, 1e-9);
    EXPECT_EQ(linesWith("小窗大小生效: ").size(), 1u);
    panel->applySizeChoice(2.0);  // the same again: nothing
    EXPECT_EQ(linesWith("小窗大小生效: ").size(), 1u);
}

TEST_F(PipPanelTest, TileAllLaysTwoPanelsOutFromTheCorner)
{
    PipPanel* first = makePanel();
    PipPanel* second = makePanel();
    PipPanel::tileAll();
    const auto frames =
        panels::layoutFrames({first->frame().size, second->frame().size}, visibleFrame, panels::WindowCorner::topRight);
    EXPECT_EQ(first->frame(), frames[0]);
    EXPECT_EQ(second->frame(), frames[1]);
    // Frames come from the top-right corner layout; the first panel sits 16 pt in from the visible
    // frame's top and right.
    EXPECT_EQ(first->frame().maxX(), visibleFrame.maxX() - 16);
    EXPECT_EQ(first->frame().maxY(), visibleFrame.maxY() - 16);
}

TEST_F(PipPanelTest, ABarDragOntoAVirtualDisplayIsRolledBack)
{
    desktop::DisplayInfo parking;
    parking.id = 77;
    parking.frame = {1512, 0, 1512, 982};
    parking.visibleFrame = {1512, 0, 1512, 982};
    parking.scale = 2;
    parking.name = "Parking";
    world().addDisplay(parking);
    // Marks display 77 as virtual, a display a panel must not be left on.
    PipPanel::isVirtualDisplay() = [](desktop::DisplayID id) { return id == 77; };

    PipPanel* panel = makePanel();
    showChromeNow(*panel);
    const core::Rect start = panel->frame();
    // x = 250 is bar past the badges, so the press starts a window drag rather than a button
    // press.
    const core::Point grab = at(*panel, 250, 10);  // the bar, right of the badges
    post(EventType::leftMouseDown, grab);
    clock().runUntilIdle();
    EXPECT_TRUE(panel->isDragging());
    // The second drag goes 3000 pt right, far onto display 77.
    post(EventType::leftMouseDragged, {grab.x + 400, grab.y});
    post(EventType::leftMouseDragged, {grab.x + 3000, grab.y + 100});
    clock().runUntilIdle();
    // 80 pt stay on the real screen; the rest lies over the parking display.
    EXPECT_EQ(panel->frame().minX(), visibleFrame.maxX() - 80);
    post(EventType::leftMouseUp, {grab.x + 3000, grab.y + 100});
    clock().runUntilIdle();

    EXPECT_FALSE(panel->isDragging());
    // On release, a frame lying over a virtual display goes back to the frame saved before the
    // drag, and the saved frame is cleared.
    EXPECT_EQ(panel->frame(), start);
    EXPECT_FALSE(panel->preActionFrame);
    EXPECT_EQ(linesWith("单击工具条→窗口拖动").size(), 1u);
    EXPECT_EQ(linesWith("小窗越界回滚: [Notes] #500 拖动后压在虚拟屏上").size(), 1u);
}

TEST_F(PipPanelTest, TheGripResizesWithTheAspectKept)
{
    PipPanel* panel = makePanel();
    showChromeNow(*panel);
    const core::Rect start = panel->frame();
    // 8 pt in from the bottom-right corner lands on the grip.
    const core::Point grip = at(*panel, start.width() - 8, start.height() - 8);
    post(EventType::leftMouseDown, grip);
    post(EventType::leftMouseDragged, {grip.x + 100, grip.y - 30});
    post(EventType::leftMouseUp, {grip.x + 100, grip.y - 30});
    clock().runUntilIdle();

    const core::Rect end = panel->frame();
    EXPECT_NEAR(end.width(), start.width() + 100, 1e-9);
    // Width follows the pointer and height follows the aspect, so the 30 pt vertical move has no
    // effect; the top edge is maxY in bottom-up coordinates.
    EXPECT_NEAR(end.width() / end.height(), start.width() / start.height(), 1e-9);
    EXPECT_NEAR(end.maxY(), start.maxY(), 1e-9);  // the top edge stays
    // The resize is logged as entered with edges=10; the grip takes the press, so no click log
    // line appears.
    EXPECT_EQ(linesWith("startEdgeResize 进入: edges=10").size(), 1u);
    EXPECT_TRUE(linesWith("mouseDown: ").empty());  // the grip's press is no click
}

TEST_F(PipPanelTest, FadedChromeLetsClicksThrough)
{
    PipPanel* panel = makePanel();
    const core::Point closeButton = at(*panel, 14, 14);

    // Hidden chrome takes no clicks: the press reaches the picture through the panel's normal
    // sendEvent, logged once with chrome=false and without the fallback.
    click(closeButton);  // the bar is hidden: the press reaches the picture
    EXPECT_TRUE(PipPanel::isRegistered(panel));
    EXPECT_EQ(linesWith("mouseDown: ").size(), 1u);
    EXPECT_NE(linesWith("mouseDown: ")[0].find(" chrome=false"), std::string::npos);
    EXPECT_EQ(linesWith("panel sendEvent: loc=").size(), 1u);
    EXPECT_TRUE(linesWith("sendEvent 兜底").empty());

    showChromeNow(*panel);
    click(closeButton);
    EXPECT_TRUE(PipPanel::all().empty());
}

TEST_F(PipPanelTest, TemporaryChromeHidesTwoSecondsAfterTheLastCall)
{
    PipPanel* panel = makePanel();
    QWidget& bar = panel->content->topBar();
    // Each call restarts the hide timer, so hiding counts 2 s from the last call.
    panel->content->showChromeTemporarily();
    clock().advance(1.0);
    EXPECT_DOUBLE_EQ(views::viewAlpha(bar), 1.0);
    panel->content->showChromeTemporarily();
    clock().advance(1.5);  // 2.5 s after the first call
    EXPECT_DOUBLE_EQ(views::viewAlpha(bar), 1.0);
    clock().advance(0.7);
    // At 3.2 s, 2.2 s after the second call, the bar and the grip have both faded to 0.
    EXPECT_DOUBLE_EQ(views::viewAlpha(bar), 0.0);
    EXPECT_DOUBLE_EQ(views::viewAlpha(panel->content->grip()), 0.0);
}

}  // namespace
