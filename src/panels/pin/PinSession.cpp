// A press on the mini window's picture, pinning the preview, and what ends a pin from
// outside (Escape, a click elsewhere); the forwarding mode's clicks in the preview.
#include "panels/pin/PinSession.h"

#include "capture/MirrorView.h"
#include "foundation/Diag.h"
#include "foundation/EventBridge.h"
#include "foundation/L10n.h"
#include "foundation/LogText.h"
#include "foundation/WindowQuery.h"
#include "panels/pin/FixedPreviewTopStrip.h"
#include "panels/rules/GlobalClickDecision.h"
#include "panels/pin/HoverPreview.h"
#include "panels/views/PanelContentView.h"
#include "panels/PipPanel.h"
#include "panels/rules/PressClassification.h"
#include "panels/views/PreviewContentView.h"
#include "panels/views/PreviewPanel.h"
#include "platform/defaults/SettingsTable.h"
#include "platform/desktop/Desktop.h"
#include "platform/ui/Coordinates.h"

#include <algorithm>

namespace pin {

namespace {

// The one session pinned in the process, or null; enterPinnedPreview sets it, and the destructor
// clears it only when it holds that session.
PinSession*& pinnedSlot()
{
    static PinSession* session = nullptr;
    return session;
}

// The pointer in screen coordinates.
core::Point mouseLocation()
{
    const core::Point global = desktop::input().pointerLocation();
    return ui::screenPoint(QPointF(global.x, global.y));
}

unsigned pressedMouseButtons()
{
    // Bit n is set while button n (0 to 2) is down; buttons 0 and 2 give 0b101, which is 5.
    unsigned mask = 0;
    for (int button = 0; button < 3; ++button)
        if (desktop::input().isButtonDown(button)) mask |= 1u << button;
    return mask;
}

std::optional<std::string> sourceAppName(const PipPanel& panel)
{
    // Gives nothing, not an empty string, when there is no owning application or its name is
    // empty.
    if (!panel.target.owningApplication || panel.target.owningApplication->applicationName.empty()) return std::nullopt;
    return panel.target.owningApplication->applicationName;
}

}  // namespace

// panel_ is a reference, so the panel must outlive its session.
PinSession::PinSession(PipPanel& panel) : panel_(panel) {}

PinSession::~PinSession()
{
    // Cancelled first, so no delayed single click or focus hint stays queued for a session being
    // destroyed.
    cancelPendingSingleClickActions();
    // A session that goes while pinned leaves no monitor, tap or pinned slot behind.
    removePinMonitors();
    FixedPreviewTopStrip::uninstall(topStripInstallation_);
    // Only clears the slot when it holds this session; another pinned session is left as it is.
    if (pinnedSlot() == this) clearPinnedSession();
}

PinSession* PinSession::pinnedSession() { return pinnedSlot(); }

void PinSession::clearPinnedSession() { pinnedSlot() = nullptr; }

views::PanelContentView& PinSession::view() const { return *panel_.content; }

HoverPreview& PinSession::preview() const { return *panel_.hoverPreview; }

void PinSession::cancelPendingSingleClickActions()
{
    // Each handle is cancelled and then replaced by an empty one, so a later cancel on it has
    // nothing to act on.
    pendingSingleClickWork.cancel();
    pendingSingleClickWork = {};
    pendingFocusHintWork.cancel();
    pendingFocusHintWork = {};
}

// ---- presses on the picture ----

void PinSession::picturePress(const panels::PressDecision& decision)
{
    PipPanel& owner = panel_;
    switch (decision.kind) {
    // A single click decides about pinning only after singleClickDelay, so a following double
    // click can cancel it through cancelPendingSingleClickActions; the hover preview's pending
    // show is dropped at once.
    case panels::PressKind::pinAfterDelay:
        preview().cancelPendingShow();
        pendingSingleClickWork.cancel();
        pendingSingleClickWork =
            dispatch::main().asyncAfter(panels::singleClickDelay, lifetime_.guard([](PinSession& self) {
                if (!self.view().parentWidget()) return;
                // Compares the pointer now with where the press went down and which buttons are
                // held; only a pinning verdict enters the pinned preview, any other is just
                // logged.
                const auto verdict =
                    panels::delayedClickVerdict(mouseLocation(), self.singleClickDownGlobal, pressedMouseButtons());
                if (verdict.pins) return self.enterPinnedPreview();
                Diag::log(verdict.logLine);
            }));
        return;
    // In focus mode a single click only shows a hint, delayed the same way so a double click can
    // cancel it.
    case panels::PressKind::focusHint:
        if (!decision.logLine.empty()) Diag::log(decision.logLine);
        pendingFocusHintWork.cancel();
        pendingFocusHintWork =
            dispatch::main().asyncAfter(panels::singleClickDelay, lifetime_.guard([](PinSession& self) {
                self.view().showTransientHint("聚焦模式不支持单击预览", panels::focusHintDuration);
            }));
        return;
    case panels::PressKind::pictureDouble: {
        // Both pending single-click actions go, so the double click neither pins nor hints
        // afterwards.
        cancelPendingSingleClickActions();
        preview().hidePreview();
        const bool opensOriginal = defaults::setting::pipDoubleClickOpensOriginal.value();
        Diag::log(panels::pictureDoubleClickLogLine(opensOriginal));
        const auto leave = leaveRequest(LeaveCause::pictureDoubleClick);
        // A pin is left first, whether or not one is active.
        exitPinnedPreview(leave.frontPid, leave.frontWindowID, leave.restoreFrontOrder);
        // The setting chooses: activate the source application with all its windows (only if it
        // still runs) and close the panel, or just focus the source window.
        if (opensOriginal) {
            if (const auto pid = EventBridge::pidOf(owner.target); pid && desktop::workspace().application(*pid))
                desktop::workspace().activate(*pid, desktop::ActivationOptions{.allWindows = true});
            owner.closePanel(true);
        } else {
            EventBridge::focus(owner.target);
        }
        return;
    }
    // Bar presses are handled in PanelContentView::mouseDown and never reach here, so these cases
    // do nothing.
    case panels::PressKind::barDrag:
    case panels::PressKind::barDouble: return;
    }
}

// ---- pinning ----

void PinSession::enterPinnedPreview()
{
    PipPanel& owner = panel_;
    if (!owner.isVisible()) {
        Diag::log("enterPinnedPreview 跳过: panel 不可见");
        return;
    }
    // Already taking over: a second pin request only refocuses the source window and hints how to
    // leave.
    if (takeoverActive) {
        Diag::log("enterPinnedPreview: 已在接管中→聚焦源窗口");
        EventBridge::focus(owner.target);
        view().showTransientHint("已处于固定预览（Esc 或点击空白退出）", panels::focusHintDuration);
        return;
    }
    // One pin per process: both would aim at the same box and the same top-edge tap.
    if (PinSession* other = pinnedSession(); other && other != this) {
        // The other session leaves with the same request a picture double click makes.
        const auto leave = leaveRequest(LeaveCause::pictureDoubleClick);
        other->exitPinnedPreview(leave.frontPid, leave.frontWindowID, leave.restoreFrontOrder);
    }
    HoverPreview& hover = preview();
    EventBridge::ensureAccessibility(true);
    Diag::log("enterPinnedPreview: visible=" + boolText(hover.previewVisible) +
              " previewPanel=" + boolText(hover.previewPanel != nullptr));
    // Pinned state and slot are set before the takeover attempt, so both outcomes below run as
    // pinned.
    pinned = true;
    pinnedSlot() = this;

    bool ok = false;
    // A showing preview is taken over as is; otherwise its pending show is cancelled and takeover
    // gets the frame the preview would have, and if that fails the preview is shown so forwarding
    // mode has a window.
    if (hover.previewVisible) {
        ok = enterTakeoverMode(std::nullopt);
    } else {
        hover.cancelPendingShow();
        Diag::log("enterPinnedPreview: 预览未显示（延时内单击）→ 跳过悬停预览直接接管");
        ok = enterTakeoverMode(hover.previewFrame());
        if (!ok) hover.showPreview();
    }
    if (!ok) {
        // Forwarding mode: the preview panel takes mouse events again and routes its presses to
        // previewPress.
        if (hover.previewPanel) {
            hover.previewPanel->setIgnoresMouseEvents(false);
            hover.previewPanel->content->setMouseTracking(true);
            hover.previewPanel->content->onMouseDown = lifetime_.guard(
                [](PinSession& self, QPointF local, int clickCount) { self.previewPress(local, clickCount); });
        }
        Diag::log("单击固定: 接管未生效→转发模式 previewPanel=" + boolText(hover.previewPanel != nullptr));
    }
    // Installed in both takeover and forwarding mode.
    installPinMonitors();
}

// The monitors are removed before this session goes, so they call it directly.
void PinSession::installPinMonitors()
{
    auto& input = desktop::input();
    // Each monitor is added only when none exists yet, so repeated pins do not stack monitors.
    if (!globalClickMonitor) {
        globalClickMonitor = input.addGlobalMonitor(desktop::maskOf(desktop::EventType::leftMouseDown),
                                                    [this](const desktop::Event& event) { handleGlobalClick(event); });
    }
    if (!escMonitors.empty()) return;
    const std::uint64_t keyDown = desktop::maskOf(desktop::EventType::keyDown);
    // The global monitor hears Escape meant for other applications; the local one hears this
    // application's own windows and returns no event for an Escape it handles, the event itself
    // otherwise.
    escMonitors.push_back(input.addGlobalMonitor(keyDown, [this](const desktop::Event& event) {
        // Escape while unpinned is ignored; the monitors stay until removePinMonitors.
        if (!pinned || event.keyCode != desktop::key::escape) return;
        Diag::log("Esc(全局)→退出固定");
        const auto leave = leaveRequest(LeaveCause::escape);
        exitPinnedPreview(leave.frontPid, leave.frontWindowID, leave.restoreFrontOrder);
    }));
    escMonitors.push_back(
        input.addLocalMonitor(keyDown, [this](const desktop::Event& event) -> std::optional<desktop::Event> {
            if (!pinned || event.keyCode != desktop::key::escape) return event;
            Diag::log("Esc(本地)→退出固定");
            const auto leave = leaveRequest(LeaveCause::escape);
            exitPinnedPreview(leave.frontPid, leave.frontWindowID, leave.restoreFrontOrder);
            return std::nullopt;
        }));
}

void PinSession::removePinMonitors()
{
    // Tokens are removed and the holders emptied, so a second call finds nothing to remove.
    if (globalClickMonitor) desktop::input().removeMonitor(*globalClickMonitor);
    globalClickMonitor.reset();
    for (const desktop::Token token : escMonitors) desktop::input().removeMonitor(token);
    escMonitors.clear();
}

void PinSession::handleGlobalClick(const desktop::Event& event)
{
    const PipPanel& owner = panel_;
    // A snapshot of the click and of every panel is handed to decideGlobalClick; the hint and log
    // happen for any kind, but only a leave decision ends the pin.
    panels::GlobalClick click;
    click.eventWindow = event.targetWindow;
    click.pointer = mouseLocation();
    click.screens = ui::screens();
    click.panelScreen = owner.screen();
    // Every mini window, the owner included, with its frame and source application name.
    for (const PipPanel* other : PipPanel::all()) click.miniWindows.push_back({other->frame(), sourceAppName(*other)});
    click.lastForwardTime = EventBridge::lastForwardTime;
    click.now = dispatch::now();
    click.takeoverActive = takeoverActive;
    click.takeoverCrossSpace = takeoverCrossSpace;
    click.targetWindow = owner.target.windowID;
    click.ownerName = EventBridge::windowOwnerName;
    click.ownerPidAt = EventBridge::windowOwnerPid;

    const panels::GlobalClickDecision decision = panels::decideGlobalClick(click);
    if (decision.showCrossSpaceHint) view().showHint("跨桌面应用只能预览不能交互");
    if (!decision.logLine.empty()) Diag::log(decision.logLine);
    if (decision.kind != panels::GlobalClickDecision::Kind::leave) return;
    const auto leave = leaveRequest(LeaveCause::outsideClick, decision.frontPid, decision.frontWindowID);
    exitPinnedPreview(leave.frontPid, leave.frontWindowID, leave.restoreFrontOrder);
}

// ---- the forwarding mode: presses in the preview ----

void PinSession::previewPress(QPointF local, int clickCount)
{
    views::PreviewPanel* previewPanel = preview().previewPanel.get();
    if (!previewPanel) return;
    // Without on-screen info for the source window the click only shows a hint; nothing is
    // forwarded and the pin stays.
    if (!WindowQuery::onScreenInfo(panel_.target.windowID)) {
        previewPanel->content->showHint("跨桌面应用只能预览不能交互");
        return;
    }
    const QRectF picture = previewPanel->content->mirrorView->geometry();
    // Inside the picture the point becomes picture-local: a picture at (10, 40) and a press at
    // (110, 90) forward (100, 50); click count is at least 1.
    if (picture.contains(local)) {
        forwardPreviewClick({local.x() - picture.x(), local.y() - picture.y()}, {picture.width(), picture.height()},
                            std::max(clickCount, 1));
        return;
    }
    // A press on the preview's margin around the picture ends the pin.
    Diag::log("固定预览: 点击画面外留白 (" + core::pointText({local.x(), local.y()}) + ") 画面区=" +
              core::rectText({picture.x(), picture.y(), picture.width(), picture.height()}) + " → 退出固定");
    const auto leave = leaveRequest(LeaveCause::marginClick);
    exitPinnedPreview(leave.frontPid, leave.frontWindowID, leave.restoreFrontOrder);
}

bool PinSession::forwardPreviewClick(core::Point pointInPicture, core::Size pictureSize, int clickCount)
{
    // Returns false without forwarding when there is no preview panel.
    if (!preview().previewPanel) return false;
    // Stamped before posting; handleGlobalClick hands this time to decideGlobalClick.
    EventBridge::lastForwardTime = dispatch::now();
    // The desktop routes a posted event when it is posted: with the preview lying over the
    // source window, the click would otherwise come back to the preview and be forwarded
    // again.
    const QPointer<views::PreviewPanel> previewWindow(preview().previewPanel.get());
    previewWindow->setIgnoresMouseEvents(true);
    const bool forwarded = EventBridge::forwardClick(pointInPicture, pictureSize, panel_.target, clickCount);
    // Takes mouse events again only while still pinned in forwarding mode; otherwise it keeps
    // ignoring them.
    if (previewWindow && pinned && !takeoverActive) previewWindow->setIgnoresMouseEvents(false);
    return forwarded;
}

}  // namespace pin
