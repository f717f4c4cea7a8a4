/*
 * Turns a trigger click, a hover drag, the shortcut or menu item, and a finished region selection
 * into a panel for one window. Each entry point checks screen recording permission first and
 * otherwise requests it and shows a modal alert. A window ID is resolved against the cached window
 * list, or else a fresh catalog listing on the main queue, by the window reference now bound to
 * that ID. Callbacks go through lifetime_.guard, which hands them the delegate as self.
 * createPanel brings forward a panel that already shows the window instead of making a second one.
 */
#include "app/AppDelegate.h"

#include "capture/Catalog.h"
#include "foundation/Diag.h"
#include "foundation/EventBridge.h"
#include "foundation/L10n.h"
#include "panels/views/PanelContentView.h"
#include "panels/PipPanel.h"
#include "panels/selector/RegionSelector.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/AlertPresenter.h"

#include <algorithm>

// The ways a mini window is made; each ends in createPanel.
namespace app {
namespace {

// How long each transient hint stays up, in seconds.
constexpr double duplicateHintSeconds = 2.5;
constexpr double focusHintSeconds = 3.0;
// Seconds between asking for the window's application to come forward and starting the region
// selection.
constexpr double focusOnWindowDelay = 0.35;

// A window listed before its number was given to another window is not that window.
const desktop::ShareableWindow* findWindow(const std::vector<desktop::ShareableWindow>& windows,
                                           desktop::WindowID windowID)
{
    // The reference the window server now gives this number; a listed window matches only if its
    // own reference is the same.
    const auto named = desktop::windowServer().windowRef(windowID);
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [&](const desktop::ShareableWindow& w) { return w.ref() == named; });
    return found == windows.end() ? nullptr : &*found;
}

std::string ownerName(const desktop::ShareableWindow& window)
{
    return window.owningApplication ? window.owningApplication->applicationName : "?";
}

bool screenRecordingAllowed() { return desktop::permissions().screenCapturePreflight(); }

}  // namespace

void AppDelegate::createPanel(const desktop::ShareableWindow& window, const panels::FocusRegion& focus,
                              const std::string& reason)
{
    // Any focus region other than the whole window is a focus request; it changes only the
    // duplicate hint and the hint on a new panel.
    const bool focusRequest = !focus.isWholeWindow();
    // 0 stands for a window with no owning application and is used only in the log.
    const desktop::Pid pid = window.owningApplication ? window.owningApplication->processID : 0;
    Diag::log("建窗: 原因=[" + reason + "] 源=" + ownerName(window) + "(pid " + std::to_string(pid) + ") 窗口#" +
              std::to_string(window.windowID) + " 聚焦=" + (focusRequest ? "是" : "整窗"));

    if (frontExistingPanel(window, focusRequest)) return;

    // The new panel goes through tileAll with the others before it is ordered front.
    auto* panel = new PipPanel(window, focus);
    // Placed before it is shown: the window manager shows it where it stays.
    PipPanel::tileAll();
    panel->orderFront();
    if (focusRequest) panel->content->showTransientHint("已聚焦局部：单击不能固定预览", focusHintSeconds);
}

bool AppDelegate::frontExistingPanel(const desktop::ShareableWindow& window, bool focusRequest)
{
    for (PipPanel* panel : PipPanel::all()) {
        // Panels are matched by window reference, so a panel of a closed window whose number was
        // reused is not taken for the new window.
        if (panel->target.ref() != window.ref()) continue;
        panel->orderFront();
        panel->content->showChromeTemporarily();
        // A whole-window request only brings the panel forward and shows its chrome; a focus
        // request also says why no panel was made.
        if (focusRequest)
            panel->content->showTransientHint("此窗口已有小窗，不重复创建", duplicateHintSeconds);
        return true;
    }
    return false;
}

void AppDelegate::resolveWindow(desktop::WindowID windowID, const std::string& reason,
                                std::function<void(const desktop::ShareableWindow&)> done)
{
    // With a cached match, done runs synchronously before this function returns.
    if (const auto* cached = findWindow(cachedWindows(), windowID)) {
        // A copy: done may change the cached list.
        const desktop::ShareableWindow window = *cached;
        done(window);
    } else {
        Catalog::list([windowID, done = std::move(done)](Catalog::Listing listing) {
            // The listing is handled on the main queue; a window no longer in it is only logged,
            // and done is never called.
            dispatch::main().async([windowID, done, listing = std::move(listing)] {
                if (const auto* window = findWindow(listing.windows, windowID)) {
                    done(*window);
                    return;
                }
                Diag::log("窗口解析: id=" + std::to_string(windowID) + " 已不在可捕获窗口列表");
            });
        });
    }
    // Logged when the lookup has started, which on the listing path is before done can run.
    Diag::log("解析窗口 #" + std::to_string(windowID) + ": 原因=[" + reason + "] 入口完成");
}

void AppDelegate::triggerClicked(desktop::WindowID windowID)
{
    if (!screenRecordingAllowed()) {
        showScreenPermissionAlert();
        return;
    }
    const std::string reason = "悬停触发块·点击";
    resolveWindow(windowID, reason, lifetime_.guard([reason](AppDelegate& self, const desktop::ShareableWindow& window) {
        self.createPanel(window, panels::FocusRegion{}, reason);
    }));
}

void AppDelegate::triggerFocusDragged(desktop::WindowID windowID)
{
    if (!screenRecordingAllowed()) {
        showScreenPermissionAlert();
        return;
    }
    resolveWindow(windowID, "悬停⌥拖拽·进入框选",
                  lifetime_.guard([](AppDelegate& self, const desktop::ShareableWindow& window) {
                      self.beginFocusCreate(window);
                  }));
}

void AppDelegate::captureFrontmost()
{
    const std::string prefix = "小窗化当前窗口: ";
    Diag::log(prefix + "触发（快捷键 ⌥⌘P 或菜单项）");
    if (!screenRecordingAllowed()) {
        Diag::log(prefix + "无屏幕录制权限 ⇒ 弹权限提示后放弃");
        showScreenPermissionAlert();
        return;
    }
    auto& workspace = desktop::workspace();
    const auto front = workspace.frontmostApplication();
    if (!front) {
        Diag::log(prefix + "读不到前台应用 ⇒ 放弃");
        return;
    }
    // By process, not by bundle identifier: another copy, or an application without an
    // identifier, is not this process.
    if (front->pid == workspace.ownPid()) {
        Diag::log(prefix + "前台是我们自己 ⇒ 放弃");
        return;
    }
    Diag::log(prefix + "前台=" + (front->bundleIdentifier.empty() ? "?" : front->bundleIdentifier) +
              " pid=" + std::to_string(front->pid));

    const auto list = desktop::windowServer().windowList(desktop::WindowListOption::onScreenOnly);
    if (!list) return;
    const auto entry = std::find_if(list->begin(), list->end(), [&](const desktop::WindowInfo& info) {
        // The first entry of the frontmost process at layer 0 with a nonzero number is taken as
        // its window.
        return info.ownerPid == front->pid && info.layer == 0L && info.number != 0;
    });
    if (entry == list->end()) {
        Diag::log(prefix + "前台应用没有 layer-0 在屏窗口 ⇒ 放弃");
        return;
    }
    const desktop::WindowID target = entry->number;
    const desktop::Pid frontPid = front->pid;
    const auto createFromListing = lifetime_.guard([target, frontPid](AppDelegate& self, const Catalog::Listing& listing) {
        const auto* window = findWindow(listing.windows, target);
        // The listing may lack the chosen window; another window of the same process is then used.
        if (!window) {
            // Another window of the same process; a window without an owner never matches.
            const auto sameProcess = std::find_if(listing.windows.begin(), listing.windows.end(), [&](const auto& w) {
                return w.owningApplication && w.owningApplication->processID == frontPid;
            });
            if (sameProcess != listing.windows.end()) window = &*sameProcess;
        }
        if (window) self.createPanel(*window, panels::FocusRegion{}, "快捷键/菜单·小窗化当前窗口(captureFrontmost)");
    });
    // The listing is made from the same on-screen list searched above.
    Catalog::list(*list, [createFromListing](Catalog::Listing listing) {
        dispatch::main().async([createFromListing, listing = std::move(listing)] { createFromListing(listing); });
    });
}

void AppDelegate::beginFocusCreate(const std::optional<desktop::ShareableWindow>& restrictTo)
{
    if (!screenRecordingAllowed()) {
        showScreenPermissionAlert();
        return;
    }
    // Sets onFinish before the selector starts, so its result leads to makeFocusedPanel.
    armRegionSelector();
    // Counts as armed by the mouse only when the selection is restricted to one window, as from a
    // hover drag.
    selector::RegionSelector::shared().begin(restrictTo, /*armedByMouse=*/restrictTo.has_value());
}

void AppDelegate::beginFocusOnWindow(const desktop::ShareableWindow& window)
{
    if (!screenRecordingAllowed()) {
        showScreenPermissionAlert();
        return;
    }
    Diag::log("菜单聚焦: 先打开原应用 id=" + std::to_string(window.windowID) + " owner=" + ownerName(window) +
              " 再框选");
    EventBridge::focus(window);
    // After the delay the delegate is reached only through the guard, and the selection is
    // restricted to this window.
    dispatch::main().asyncAfter(focusOnWindowDelay, lifetime_.guard([window](AppDelegate& self) {
        self.armRegionSelector();
        selector::RegionSelector::shared().begin(window, /*armedByMouse=*/false);
    }));
}

void AppDelegate::armRegionSelector()
{
    // Each arming replaces the previous onFinish handler.
    selector::RegionSelector::shared().onFinish =
        lifetime_.guard([](AppDelegate& self, desktop::WindowID windowID, const panels::FocusRegion& region) {
            self.makeFocusedPanel(windowID, region);
        });
}

void AppDelegate::makeFocusedPanel(desktop::WindowID windowID, const panels::FocusRegion& region)
{
    resolveWindow(windowID, "框选结果·建聚焦小窗",
                  lifetime_.guard([region](AppDelegate& self, const desktop::ShareableWindow& window) {
                      self.createPanel(window, region, "框选建窗（⌥⌘F / 悬停⌥拖拽）");
                  }));
}

void AppDelegate::showScreenPermissionAlert()
{
    // Asks the system for permission, then brings this application forward with other applications
    // ignored, so the modal alert is shown in front.
    desktop::permissions().requestScreenCapture();
    auto& workspace = desktop::workspace();
    workspace.activate(workspace.ownPid(), {.ignoringOtherApps = true});
    ui::AlertPresenter::shared().runModal(
        {.messageText = L10n::t("需要屏幕录制权限"),
         .informativeText = L10n::t("Glimra 需要屏幕录制权限才能创建小窗。\n\n请到 系统设置 → 隐私与安全性 → 屏幕录制 "
                                    "中开启 Glimra，然后重新启动 Glimra 生效。"),
         .buttonTitles = {},
         .style = ui::AlertStyle::warning});
}

}  // namespace app
