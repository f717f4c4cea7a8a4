/*
 * Runs the application's launch in a fixed order. Crash reporting and parking come first, then any
 * requested self-test, which ends the run. Next come the single-instance rule, the startup log
 * lines, the watchers, the hooks and the signal handlers, and finally the status item. A menu-shot
 * run stops there and photographs its own menu under a watchdog. A normal run goes on to hot keys,
 * the hover trigger, the guide, a first cache refresh, the periodic refresh timer and update
 * observers. Callbacks handed to other parts are wrapped with lifetime_.guard, which gives them
 * the delegate as their first argument.
 */
#include "app/AppDelegate.h"

#include "app/DebugHooks.h"
#include "app/HeadlessNotices.h"
#include "app/HoldKeyMonitor.h"
#include "app/HotKeyRegistry.h"
#include "app/HoverPIPTrigger.h"
#include "app/LaunchSelfTests.h"
#include "app/MenuShot.h"
#include "app/MenuThumbnail.h"
#include "app/ParkingSetup.h"
#include "app/ScrollProbe.h"
#include "capture/Catalog.h"
#include "capture/MirrorView.h"
#include "foundation/Diag.h"
#include "foundation/LaunchAtLogin.h"
#include "foundation/L10n.h"
#include "panels/pin/FixedPreviewTopStrip.h"
#include "panels/pin/LearnedMinSizes.h"
#include "panels/PipPanel.h"
#include "parking/watchers/CursorGuard.h"
#include "parking/watchers/ParkedFocusWatcher.h"
#include "parking/ledger/VDLog.h"
#include "parking/display/DisplayController.h"
#include "parking/display/VDShim.h"
#include "platform/core/AppIdentity.h"
#include "platform/core/Paths.h"
#include "platform/core/TextFormat.h"
#include "platform/defaults/Defaults.h"
#include "platform/defaults/TurnOffHint.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/Queue.h"
#include "platform/linux/InstanceLock.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/SignalPipe.h"
#include "platform/ui/StatusItem.h"
#include "settings/guide/OnboardingWindow.h"
#include "settings/SettingsWindow.h"
#include "update/AppUpdate.h"
#include "update/ApplicationQuit.h"
#include "update/CrashReporter.h"
#include "update/UpdateInstaller.h"

#include <atomic>
#include <csignal>
#include <memory>

// The launch sequence, in the order the rest of the application relies on.
namespace app {
namespace {

// Seconds between the main-queue refreshes of the status menu's window cache.
constexpr double refreshInterval = 30;
// A periodic refresh also warms thumbnails only if the menu was opened less than this many seconds
// ago. Opened 599 s before a tick warms them; opened 600 s before does not.
constexpr double warmWindowAfterMenuOpened = 600;
// Seconds after the menu-shot launch at which the watchdog ends the run with status 3, whatever
// state the menu is in.
constexpr double menuShotWatchdog = 14;
// The menu is opened 3.5 s after launch. The shot is taken 1.9 s after that, about 5.4 s in,
// leaving the watchdog about 8.6 s of margin.
constexpr double menuShotOpenDelay = 3.5;
constexpr double menuShotDelay = 1.9;

// Gates every cache refresh and is logged at startup, so the refresh timer checks it again on each
// tick rather than once.
bool screenRecordingAllowed() { return desktop::permissions().screenCapturePreflight(); }

std::string boolText(bool value) { return value ? "true" : "false"; }

// Only standard error heard of a settings file moved aside at the store's first read; a
// user who started Glimra from a menu would meet the guide again without knowing why.
void reportMovedAsideSettings()
{
    // Empty when the settings file was read normally; otherwise it holds the path the unreadable
    // file was moved to.
    const auto backup = defaults::Defaults::standard().takeMovedAside();
    if (!backup) return;
    Diag::log("设置文件无法读取，已原样移到 " + *backup + " ⇒ 改用默认设置");
    // The alert is queued on the main queue, so the rest of the launch is not held up by a modal
    // dialog.
    dispatch::main().async([backup = *backup] {
        const std::string text = L10n::t("设置文件无法读取，已原样移到 %@；Glimra 现以默认设置运行。");
        // formatText puts the backup path in place of the %@ in the localized text.
        ui::AlertPresenter::shared().runModal({core::formatText(text, {backup}), {}, {}, ui::AlertStyle::warning});
    });
}

}  // namespace

// The order of these steps matters. Self-tests return before any lock, watcher or status item
// exists. The instance rule runs before the cursor guard and anything the user sees, so a second
// copy exits having started only the display observer, the front watch and the focus watcher. A
// menu-shot run returns after the status item, without hot keys, hover trigger, guide or updates.
void AppDelegate::applicationDidFinishLaunching(const std::vector<std::string>& args)
{
    CrashReporter::start();
    // Set before installParking, so that the lines parking writes while installing already reach
    // the diagnostic log.
    VDLog::sink = [](const std::string& line) { Diag::log(line); };
    installParking();
    PipPanel::syncMiniWindowFlag();
    // Self-test files and the menu shot go to the temporary folder of the run.
    MenuThumbnail::reset();
    MirrorView::restartFrameLog();
    MenuThumbnail::setDirectory(core::paths::temporaryFolder() + "/glimra-menu-thumbs");
    // True means the run has been handed to a self-test, which exits now or from its own callback.
    if (runSelfTest(args)) return;

    displayObserver_ = desktop::displays().addConfigurationObserver([] { PipPanel::handleScreenReconfiguration(); });
    frontWatch_ = std::make_unique<ForeignFrontWatch>();
    ParkedFocusWatcher::shared().start();
    // False only after exitWith(0) has been called for a copy already running, so nothing more is
    // set up.
    if (!passSingleInstanceRule(args)) return;
    logStartupLines();
    CursorGuard::shared().start();
    // Stays false on any run that returned before this point.
    cursorGuardStarted_ = true;
    LaunchAtLogin::applyFirstLaunchDefault();
    pin::LearnedMinSizes::resetForLaunch();

    ScrollProbe::install();
    installSettingsHooks();
    // Quit requests from the update code end up in quit().
    setApplicationQuit(lifetime_.guard([](AppDelegate& self) { self.quit(); }));
    DebugHooks::installDebugSignal(
        args, {.createPanel = lifetime_.guard(
                   [](AppDelegate& self, const desktop::ShareableWindow& window, const panels::FocusRegion& focus,
                      const std::string& reason) { self.createPanel(window, focus, reason); }),
               .showSettings = [](std::optional<int> tab) { SettingsWindow::shared().showSettings(tab); }});
    DebugHooks::installDiagnostics();
    // SIGTERM and SIGINT are turned into a quit on the main loop instead of the default
    // termination.
    installSignals();

    installStatusItem();
    // A menu-shot run needs the status item to click, but nothing that could open other windows or
    // change state.
    if (MenuShot::mode(args)) {
        menuShotLaunch();
        return;
    }
    installHotKeys();
    installHoverTrigger();
    reportMovedAsideSettings();
    OnboardingWindow::showIfNeeded();
    // Without the permission the cache is left empty here; the refresh timer tries again on each
    // tick.
    if (screenRecordingAllowed()) statusMenu_->refreshCache(/*warmThumbs=*/true);
    startRefreshTimer();
    observeUpdates();
    // Observers are registered first, so any phase change caused by the launch check rebuilds the
    // menu.
    AppUpdate::autoCheckOnLaunch();
}

// Returns false when no self-test is asked for, and true otherwise, stopping the launch.
// Diagnostics and log-only tests exit at once with their status. The thumbnail test lists windows
// asynchronously and exits from the listing callback through endRun.
bool AppDelegate::runSelfTest(const std::vector<std::string>& args)
{
    const auto test = requestedSelfTest(args);
    if (!test) return false;
    if (const auto line = selfTestLogLine(*test)) Diag::log(*line);
    switch (*test) {
    case LaunchSelfTest::diagnostics: exitWith(runDiagnosticsSelfTest()); break;
    case LaunchSelfTest::menuThumbnails: {
        // The process keeps running without the rest of the launch until the thumbnails
        // are written.
        const auto endRun = lifetime_.guard([](AppDelegate& self, int status) { self.exitWith(status); });
        // The listing arrives later; until then the process has no status item, hot keys or
        // timers.
        Catalog::list([endRun](Catalog::Listing listing) {
            MenuThumbnail::selfTest(listing.windows, MenuThumbnail::directory(), endRun);
        });
        break;
    }
    default: exitWith(runLogOnlySelfTest(*test)); break;
    }
    return true;
}

// Tells the caller whether to go on and look for a running copy. It returns false when the lock
// folder is unusable, so the check is skipped. It returns true when the lock is held elsewhere.
// When the lock is acquired, it listens for reopen requests and returns true, or false after a
// wait. Example: a launch without the await argument that finds the lock taken gets a tryLock
// failure and returns true.
bool AppDelegate::takeInstanceLock(const std::vector<std::string>& args)
{
    const std::string folder = linuxdesktop::InstanceLock::defaultFolder();
    if (const auto problem = linuxdesktop::InstanceLock::prepareFolder(folder)) {
        Diag::log("单实例: 实例目录不可用（" + *problem + "）⇒ 跳过单实例检查 " + folder);
        return false;
    }
    instanceLock_ = std::make_unique<linuxdesktop::InstanceLock>(folder);
    const bool awaited = std::find(args.begin(), args.end(), awaitInstanceLockArgument) != args.end();
    // With the await argument the launch blocks for up to awaitInstanceLockSeconds until the other
    // copy lets go.
    const auto result = awaited ? instanceLock_->waitForRelease(awaitInstanceLockSeconds) : instanceLock_->tryLock();
    // Not acquired: another copy holds the lock, so the caller looks for it in the workspace.
    if (result != linuxdesktop::InstanceLock::Result::acquired) return true;
    std::string error;
    const bool listening = instanceLock_->listen(
        lifetime_.guard([](AppDelegate& self) { self.applicationShouldHandleReopen(false); }), &error);
    // A failed listen is only logged; the lock stays held, and the launch goes on without reopen
    // forwarding.
    if (!listening) Diag::log("单实例: 无法监听重开请求（" + error + "）");
    // The copy this one waited for has quit; what the desktop still lists of it is stale.
    return !awaited;
}

// Returns true to go on with the launch. It returns false only after activating the other copy and
// calling exitWith(0).
bool AppDelegate::passSingleInstanceRule(const std::vector<std::string>& args)
{
    const std::string& bundleIdentifier = core::AppIdentity::current().bundleIdentifier;
    // Menu-shot runs and runs without a bundle identifier skip the rule entirely.
    if (MenuShot::mode(args) || bundleIdentifier.empty()) return true;
    if (!takeInstanceLock(args)) return true;
    auto& workspace = desktop::workspace();
    const auto running = workspace.applications(bundleIdentifier);
    // Only the first listed application is looked at. If it is this process, or none is listed,
    // the launch continues.
    if (running.empty() || running.front().pid == workspace.ownPid()) return true;
    workspace.activate(running.front().pid);
    Diag::log("检测到已有实例 pid=" + std::to_string(running.front().pid) + " → 激活并退出当前进程");
    exitWith(0);
    return false;
}

void AppDelegate::logStartupLines()
{
    const auto& identity = core::AppIdentity::current();
    Diag::log("启动 preflightScreen=" + boolText(screenRecordingAllowed()) +
              " ax=" + boolText(desktop::accessibility().isTrusted()) + " path=" + identity.bundlePath);
    // Logs whether virtual-display parking is switched on and whether the system supports it, with
    // the setting's turn-off hint.
    Diag::log(std::string("启动 虚拟屏自救=") + (parking::DisplayController::isFeatureEnabled() ? "开启" : "关闭") +
              "（系统支持=" + boolText(VDAvailable()) + "）" + "；关掉试对照：" +
              defaults::turnOffHint(defaults::setting::virtualDisplayPark));
    pin::FixedPreviewTopStrip::logAvailabilityAtLaunch();
}

void AppDelegate::installStatusItem()
{
    // Called before the status item exists.
    dropHeadlessNotices();
    statusItem_ = std::make_unique<ui::StatusItem>();
    if (const auto line = statusItem_->placementLine()) Diag::log(*line);
    statusItem_->onNotice = [](const std::string& line) { Diag::log(line); };
    // Falls back to a text title when the template image cannot be loaded; the image is drawn at
    // 17 by 16.
    if (auto image = ui::TemplateImage::named("GlimraMenuBar"))
        statusItem_->setImage(std::move(image), {17, 16});
    else
        statusItem_->setTitle("PIP");
    statusItem_->setToolTip(L10n::t("Glimra — 窗口画中画"));
    statusMenu_ = std::make_unique<StatusMenu>(StatusMenu::Host{
        .perform = lifetime_.guard([](AppDelegate& self, Command command) { self.perform(command); }),
        .createPanel = lifetime_.guard([](AppDelegate& self, const desktop::ShareableWindow& window,
                                          const panels::FocusRegion& focus,
                                          const std::string& reason) { self.createPanel(window, focus, reason); }),
        .beginFocusOnWindow = lifetime_.guard(
            [](AppDelegate& self, const desktop::ShareableWindow& window) { self.beginFocusOnWindow(window); }),
        .panelCount = {},
    });
    // The full menu goes to the item, and the plain menu to its context click.
    statusItem_->setMenu(&statusMenu_->menu());
    statusItem_->setContextMenu(&statusMenu_->plainMenu());
    // Any change in the number of mini windows refreshes the plain menu only.
    PipPanel::onCountChange() = lifetime_.guard([](AppDelegate& self) { self.statusMenu_->refreshPlainMenu(); });
    statusMenu_->rebuildMenu(false);
}

// Fills the cache, opens the status menu by a simulated click, photographs it from another queue,
// and exits with the shot's status. The watchdog ends the run with 3 if any step stalls.
void AppDelegate::menuShotLaunch()
{
    Diag::log("菜单截图: 进入调试模式");
    if (screenRecordingAllowed()) statusMenu_->refreshCache(/*warmThumbs=*/true);
    const auto endRun = lifetime_.guard([](AppDelegate& self, int status) { self.exitWith(status); });
    // Runs on a global queue, so it still fires while the main queue is busy tracking the open
    // menu.
    dispatch::global().asyncAfter(menuShotWatchdog, [endRun] {
        Diag::log("菜单截图: 看门狗超时，强制退出");
        endRun(3);
    });
    dispatch::main().asyncAfter(menuShotOpenDelay, lifetime_.guard([endRun](AppDelegate& delegate) {
        Diag::log("菜单截图: 弹菜单前 缓存窗口=" + std::to_string(delegate.cachedWindows().size()) +
                  " 缩略图=" + std::to_string(MenuThumbnail::cacheCount()));
        auto& workspace = desktop::workspace();
        // The application is activated first, so that the menu opened by the click is in front.
        workspace.activate(workspace.ownPid(), {.ignoringOtherApps = true});
        // Once the shot is taken the run is ending: the menu closing on the way out is
        // not the click returning early.
        const auto shotTaken = std::make_shared<std::atomic<bool>>(false);
        // Taken off the main queue, which is occupied by the click's menu tracking until the menu
        // closes.
        dispatch::global().asyncAfter(menuShotDelay, [endRun, shotTaken] {
            const int status = MenuShot::takeShot();
            shotTaken->store(true);
            // The run ends on the main queue, which is free again once the menu has
            // been photographed; only the watchdog ends the process from here.
            dispatch::main().async([endRun, status] { endRun(status); });
        });
        // The completion only logs when the click returned before any shot was taken.
        delegate.statusItem_->performClick([shotTaken] {
            if (!shotTaken->load()) Diag::log("菜单截图: performClick 返回（菜单未跟踪或已关闭）");
        });
    }));
}

void AppDelegate::installHotKeys()
{
    // Hot-key commands go through the same perform path as menu commands.
    hotKeys_ = std::make_unique<HotKeyRegistry>(
        lifetime_.guard([](AppDelegate& self, Command command) { self.perform(command); }));
    // The hold key hides the panels while it is down and shows them again on release.
    hotKeys_->registerHotKey(lifetime_.guard([](AppDelegate& self) { self.panelHiding_.beginHoldHide(); }),
                             lifetime_.guard([](AppDelegate& self) { self.panelHiding_.endHoldHide(); }));
}

// Connects the shared hover trigger to the delegate: a click on its block goes to triggerClicked,
// and an Option-drag goes to triggerFocusDragged.
void AppDelegate::installHoverTrigger()
{
    auto& trigger = *HoverPIPTrigger::shared();
    HoverTriggerHooks::install(HoverPIPTrigger::shared());
    trigger.onTrigger =
        lifetime_.guard([](AppDelegate& self, desktop::WindowID windowID) { self.triggerClicked(windowID); });
    // Starts polling unless the trigger is switched off in settings.
    trigger.start();
    trigger.onFocusDrag =
        lifetime_.guard([](AppDelegate& self, desktop::WindowID windowID) { self.triggerFocusDragged(windowID); });
}

void AppDelegate::installSignals()
{
    for (const int signalNumber : {SIGTERM, SIGINT})
        ui::SignalPipe::handle(signalNumber, lifetime_.guard([](AppDelegate& self) { self.quit(); }));
    // Recorded only after both handlers are in place.
    signalsInstalled_ = true;
}

// Every 30 s on the main queue it refreshes the window cache, skipping ticks without
// screen-recording permission. Thumbnails are warmed only if the menu was opened within 600 s.
// Example: opened 120 s ago warms them; never opened gives no openedAt and no warming.
void AppDelegate::startRefreshTimer()
{
    refreshTimer_ = dispatch::Timer(dispatch::main(), refreshInterval, lifetime_.guard([](AppDelegate& self) {
        if (!screenRecordingAllowed()) return;
        StatusMenu& menu = *self.statusMenu_;
        const auto openedAt = menu.menuOpenedAt();
        menu.refreshCache(openedAt && dispatch::now() - *openedAt < warmWindowAfterMenuOpened);
    }));
}

void AppDelegate::observeUpdates()
{
    // A change from either the update checker or the installer rebuilds the menu. The
    // registrations are kept in updateObservers_.
    for (ChangeNotice* notice : {&AppUpdate::didChange(), &UpdateInstaller::didChange()})
        updateObservers_.push_back(
            notice->addObserver(lifetime_.guard([](AppDelegate& self) { self.rebuildMenu(false); })));
}

// The guide, if it exists, wins. Otherwise the settings window is brought forward only if it
// already exists and is open. False means nothing was shown.
bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/)
{
    if (ui::Window* guide = OnboardingWindow::instance()) {
        guide->makeKeyAndOrderFront();
        return true;
    }
    // Asking must not create the window.
    if (SettingsWindow* settings = SettingsWindow::existing(); settings && settings->isOpen()) {
        settings->makeKeyAndOrderFront();
        return true;
    }
    return false;
}

}  // namespace app
