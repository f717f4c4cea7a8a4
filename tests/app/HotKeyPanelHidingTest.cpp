/*
 * Tests app::HotKeyPanelHiding on a PanelFixture desktop that gains two more Notes windows, 501
 * and 502, so up to three panels mirror different sources. A hold hides every panel and, on
 * release, brings back only those that were shown before and still exist. The toggle hides
 * everything when any panel is shown and otherwise shows everything, ending an active hold first.
 * Either way of hiding also unpins a pinned preview, so the taken-over source window returns to
 * its frame.
 */
#include "app/HotKeyPanelHiding.h"
#include "panels/PanelFixture.h"
#include "panels/views/PreviewPanel.h"

#include <gtest/gtest.h>

namespace {

using paneltest::PanelFixture, paneltest::sourceID;

class HotKeyPanelHidingTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        addWindow(42, 501, {200, 150, 700, 500}, "Notes 2");
        addWindow(42, 502, {300, 200, 600, 400}, "Notes 3");
    }

    // The loop ends only because closePanel takes the panel out of PipPanel::all(). Closing from
    // the back keeps the remaining indices stable.
    void TearDown() override
    {
        while (!PipPanel::all().empty()) PipPanel::all().back()->closePanel(false);
        // Restores of a taken-over window run out while the desktop is still there.
        clock().advance(3);
        PanelFixture::TearDown();
    }

    // The entries follow PipPanel::all() order, so a closed panel shortens the vector rather than
    // reading false.
    std::vector<bool> visibility() const
    {
        std::vector<bool> shown;
        for (PipPanel* panel : PipPanel::all()) shown.push_back(panel->isVisible());
        return shown;
    }

    app::HotKeyPanelHiding hiding;
};

TEST_F(HotKeyPanelHidingTest, AHoldHidesEveryPanelAndBringsBackOnlyThoseThatWereShownAndStillExist)
{
    makePanel(sourceID);
    // This panel is ordered out before the hold, so the hold counts 2 of 3 panels as shown.
    PipPanel* hiddenBefore = makePanel(501);
    PipPanel* closedMeanwhile = makePanel(502);
    hiddenBefore->orderOut();

    hiding.beginHoldHide();
    EXPECT_TRUE(hiding.holdActive());
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(linesWith("按住热键"), std::vector<std::string>{"按住热键: 临时收起 2/3 个小窗（松开恢复）"});
    hiding.beginHoldHide();  // a second press while active changes nothing
    EXPECT_EQ(linesWith("临时收起").size(), 1u);

    // A panel closes during the hold; runUntilIdle lets the close finish before the release.
    closedMeanwhile->closePanel(false);
    clock().runUntilIdle();
    hiding.endHoldHide();
    EXPECT_FALSE(hiding.holdActive());
    EXPECT_TRUE(hiding.holdRestoreList().empty());
    // Traced: the sourceID panel comes back, 501 stays hidden because it was hidden before the
    // hold, and 502 no longer exists, so only two entries remain.
    EXPECT_EQ(visibility(), (std::vector<bool>{true, false}));
    EXPECT_EQ(linesWith("松开 ⇒ 恢复 "),
              std::vector<std::string>{"按住热键: 松开 ⇒ 恢复 1 个小窗（本来就没显示的不动）"});
    // A repeated release finds no hold and logs nothing more.
    hiding.endHoldHide();
    EXPECT_EQ(linesWith("松开 ⇒ 恢复 ").size(), 1u);
}

TEST_F(HotKeyPanelHidingTest, TheToggleHidesAllWhenAnyIsShownElseShowsAllAndEndsAHoldFirst)
{
    makePanel(sourceID);
    makePanel(501);
    makePanel(502)->orderOut();

    // Two of the three panels are shown, so this press hides all. Nothing is then shown, so the
    // next press shows all, including 502, which was ordered out at the start.
    hiding.togglePanelsVisibility();
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false, false}));
    hiding.togglePanelsVisibility();
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, true}));

    // Held: the held-back panels come back first, so some are visible and all hide.
    PipPanel::all()[2]->orderOut();
    // Traced: panels 0 and 1 are shown and 2 is hidden, and the hold hides 0 and 1. The toggle
    // first ends the hold, restoring those 2, so some are visible and the toggle hides every
    // panel.
    hiding.beginHoldHide();
    hiding.togglePanelsVisibility();
    EXPECT_FALSE(hiding.holdActive());
    EXPECT_EQ(linesWith("按住热键: 松开 ⇒ 恢复 2 个小窗").size(), 1u);
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false, false}));
}

TEST_F(HotKeyPanelHidingTest, HidingLeavesAPinnedPreviewSoTheTakenOverWindowGoesBack)
{
    PipPanel* panel = makePanel(sourceID);
    // A click on the picture pins it after the single-click delay.
    click(at(*panel, panel->frame().width() / 2, panel->frame().height() / 2 + 10));
    // 0.25 s passes the single-click delay, and runUntilIdle lets the pin and takeover complete.
    clock().advance(0.25);
    clock().runUntilIdle();
    ASSERT_TRUE(panel->pinSession->pinned);
    ASSERT_TRUE(panel->pinSession->takeoverActive);
    // Another 0.5 s lets the takeover move the source window away from its own frame.
    clock().advance(0.5);
    ASSERT_NE(world().window(sourceID)->frame, (core::Rect{100, 100, 800, 600}));

    hiding.beginHoldHide();
    // The restore of the taken-over window is given 0.5 s to run.
    clock().advance(0.5);
    EXPECT_FALSE(panel->pinSession->pinned);
    EXPECT_FALSE(panel->pinSession->takeoverActive);
    EXPECT_EQ(pin::PinSession::pinnedSession(), nullptr);
    EXPECT_EQ(world().window(sourceID)->frame, (core::Rect{100, 100, 800, 600}));
    EXPECT_FALSE(panel->hoverPreview->previewPanel && panel->hoverPreview->previewPanel->isVisible());
    hiding.endHoldHide();

    // The toggle's hiding does the same.
    click(at(*panel, panel->frame().width() / 2, panel->frame().height() / 2 + 10));
    clock().advance(0.25);
    clock().runUntilIdle();
    ASSERT_TRUE(panel->pinSession->pinned);
    hiding.togglePanelsVisibility();
    clock().advance(0.5);
    EXPECT_FALSE(panel->pinSession->pinned);
    EXPECT_EQ(world().window(sourceID)->frame, (core::Rect{100, 100, 800, 600}));
}

}  // namespace
