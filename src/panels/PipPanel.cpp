/*
 * Creates and runs one mirrored mini window per shared source window. The constructor places the
 * panel, builds its stream mirror and content view, and wires the mirror's callbacks to hints in
 * that view. It then starts the stream and schedules a one-off self-check and a repeating
 * source-alive check. A file-level registry of live panels is the test for "still open":
 * closePanel removes the panel first, and delayed lambdas hold a QPointer and check registration,
 * so late callbacks find it gone. Every count change mirrors the registry size into
 * WindowParking's mini-window flag and queues the count listener on the main queue.
 */
#include "panels/PipPanel.h"

#include "capture/OcclusionProbe.h"
#include "foundation/Diag.h"
#include "foundation/EventBridge.h"
#include "foundation/L10n.h"
#include "foundation/WindowQuery.h"
#include "panels/pin/HoverPreview.h"
#include "panels/views/FrozenBanner.h"
#include "panels/views/PanelContentView.h"
#include "panels/rules/PanelDefaults.h"
#include "panels/rules/PanelGeometry.h"
#include "panels/pin/PinSession.h"
#include "panels/views/TopBarView.h"
#include "parking/WindowParking.h"
#include "platform/core/SystemLog.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/WhileAlive.h"
#include "platform/ui/Coordinates.h"
#include "platform/ui/LiteralText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Length of the alpha fade passed to animateAlpha when a panel closes with animation.
constexpr double closeFadeDuration = 0.15;
// Seconds before selfCheck reads the frame counters; its log lines call this the 3s check.
constexpr double selfCheckDelay = 3.0;
constexpr double layerDiagnosticDelay = 0.5;

// Live panels in creation order, held in a function-local static so it exists on first use. The
// constructor appends and closePanel or the destructor erase, so membership is the "still open"
// test used throughout.
std::vector<PipPanel*>& registry()
{
    static std::vector<PipPanel*> panels;
    return panels;
}

// Gives nullopt when the window is not in the on-screen list or its info gives no rect; callers
// then fall back to the frame stored in the ShareableWindow.
std::optional<core::Rect> listedBounds(desktop::WindowID windowID)
{
    const auto info = WindowQuery::onScreenInfo(windowID);
    return info ? OcclusionProbe::boundsRect(*info) : std::nullopt;
}

std::string flag(bool value) { return value ? "true" : "false"; }

// The banner says what happened to a source that froze: on another workspace, or shown
// nowhere without being minimised (the desktop shown, or withdrawn to a tray), it was not
// minimised. Asked once as the banner comes up.
views::FrozenBanner::Cause frozenCause(const desktop::ShareableWindow& target)
{
    using Cause = views::FrozenBanner::Cause;
    switch (desktop::windowServer().windowPresence(target.windowID, target.life)) {
    case desktop::WindowPresence::otherWorkspace: return Cause::otherWorkspace;
    case desktop::WindowPresence::listedAlive:
    case desktop::WindowPresence::unlisted: {
        // An unknown pid is passed as 0, and an unknown minimised state counts as not minimised,
        // giving the hidden cause.
        const auto minimised = EventBridge::windowMinimizedState(target.windowID, EventBridge::pidOf(target).value_or(0));
        return minimised.value_or(false) ? Cause::minimised : Cause::hidden;
    }
    // A window still listed or already destroyed leaves the switch and gets the minimised cause.
    case desktop::WindowPresence::listed:
    case desktop::WindowPresence::destroyed: break;
    }
    return Cause::minimised;
}

}  // namespace

// Picks the screen and frame for a new panel. The fallback screen is the first real screen, else
// the main screen, else the first screen of all. The source's centre is tested against real
// screens only; a centre on none of them keeps the fallback. With no screen at all, the area is an
// empty rect at the origin.
PipPanel::Placement PipPanel::creationPlacement(const desktop::ShareableWindow& target)
{
    const std::vector<ui::Screen> all = ui::screens();
    const std::vector<ui::Screen> real = PipPanel::realScreens();
    const std::optional<ui::Screen> main = ui::mainScreen();

    std::optional<ui::Screen> fallback = !real.empty() ? std::optional(real.front()) : main;
    if (!fallback && !all.empty()) fallback = all.front();

    const core::Rect source = listedBounds(target.windowID).value_or(target.frame);
    // The source's y is flipped against the primary screen's height before the containment test.
    // For example, a height of 1080 and a midY of 200 give a centre y of 880. The value 900 is
    // used only when no screen is known.
    const double primaryHeight = !all.empty() ? all.front().frame.height() : main ? main->frame.height() : 900;

    std::optional<ui::Screen> sourceScreen = fallback;
    const core::Point centre{source.midX(), primaryHeight - source.midY()};
    for (const ui::Screen& screen : real) {
        if (screen.frame.contains(centre)) {
            sourceScreen = screen;
            break;
        }
    }
    // A default screen choice of 0 always takes the fallback screen, wherever the source is; any
    // other value follows the source's screen.
    const std::optional<ui::Screen> chosen = panels::PanelDefaults::defaultScreenChoice() == 0 ? fallback : sourceScreen;
    const core::Rect area = chosen ? chosen->visibleFrame : core::Rect(0, 0, 0, 0);

    const core::Size size =
        panels::pipSize(area, panels::PanelDefaults::defaultSizeMultiplier(), panels::sourceAspect(source.size));
    // The chosen screen is returned with the frame so the constructor can record the display that
    // the size was derived from.
    return {panels::creationFrame(source, size, primaryHeight, area), chosen};
}

// Delegates so that the placement is computed once, then shared by the window base and the
// lastSized fields.
PipPanel::PipPanel(desktop::ShareableWindow source, panels::FocusRegion focus)
    : PipPanel(source, focus, creationPlacement(source))
{
}

// The mirror starts at the default frame rate. The overrides start empty, so the three badges
// first show the defaults.
PipPanel::PipPanel(const desktop::ShareableWindow& source, const panels::FocusRegion& focus, const Placement& placement)
    : ui::Window(placement.frame, Style::panel, windowLevel),
      target(source),
      mirror(StreamMirror::make(source, panels::PanelDefaults::defaultFrameRate())),
      content(new views::PanelContentView(core::Rect(0, 0, placement.frame.width(), placement.frame.height()))),
      pinSession(std::make_unique<pin::PinSession>(*this)),
      hoverPreview(std::make_unique<pin::HoverPreview>(*this)),
      aliveCheck_(source.windowID)
{
    setTitle("Glimra · " + appNameOrEmpty());

    // The view is given its panel before it is installed, because it routes presses and pointer
    // state back to the panel.
    content->setPanel(this);
    setContentView(content);
    // Sets the picture and fill alpha before the first frame arrives, so the default opacity shows
    // from the start.
    applyOpacity();

    refreshRateBadge();
    refreshOpacityBadge();
    refreshSizeBadge();
    content->applyFocusAtInit(focus);

    // The panel is registered before countChanged, so the mini-window flag counts it.
    registry().push_back(this);
    countChanged();
    // Records the display and its frame that the initial size came from. Both are left empty when
    // no screen was chosen.
    lastSizedScreenID = screenID(placement.screen);
    if (placement.screen) lastSizedScreenFrame = placement.screen->frame;

    // A one-off diagnostic that logs the class and geometry of the content view and of its direct
    // child widgets. The QPointer makes it do nothing if the panel is already deleted.
    dispatch::main().asyncAfter(layerDiagnosticDelay, [self = QPointer<PipPanel>(this)] {
        if (!self || !self->content) return;
        const auto describe = [](const QWidget& view) {
            return std::string(view.metaObject()->className()) + " corner=10 mask=true frame=" +
                   core::rectText({1.0 * view.x(), 1.0 * view.y(), 1.0 * view.width(), 1.0 * view.height()});
        };
        Diag::log("层树诊断: root class=" + describe(*self->content));
        for (const QObject* child : self->content->children()) {
            if (const auto* view = qobject_cast<const QWidget*>(child))
                Diag::log("层树诊断:   sub class=" + describe(*view) +
                          " opaque=" + flag(view->testAttribute(Qt::WA_OpaquePaintEvent)));
        }
    });

    // A missing or empty source title is replaced by a localised placeholder; both parts go
    // through ui::isolated before they are joined.
    const std::string windowTitle = target.title.value_or("");
    content->topBar().baseTitle =
        ui::isolated(appNameOrEmpty()) + " · " + ui::isolated(windowTitle.empty() ? L10n::t("(无标题)") : windowTitle);
    content->topBar().refreshTitle();

    // The callbacks are installed before the stream is started, so the first frame already finds
    // onFrame set.
    installHostCallbacks();
    // Only children that exist now get the filter; widgets added to the content view later are not
    // watched.
    watchPresses(*content);

    // The start runs on the global queue through a weak pointer, so it is skipped if the mirror
    // has been released by then.
    dispatch::global().async(
        dispatch::whileAlive(std::weak_ptr<StreamMirror>(mirror), [](StreamMirror& stream) { stream.startFresh(); }));
    dispatch::main().asyncAfter(selfCheckDelay, [self = QPointer<PipPanel>(this)] {
        if (self) self->selfCheck();
    });
    startLifecycleCheck();
}

// Covers deletion without closePanel, such as at application exit. After closePanel the panel is
// already unregistered, so the count is not changed twice.
PipPanel::~PipPanel()
{
    // A panel deleted without closing (the application ending) still stops its stream.
    if (isRegistered(this)) {
        std::erase(registry(), this);
        countChanged();
    }
    checkStart_.cancel();
    checkTimer_.cancel();
    mirror->stop();
    // The content view goes after the pin session and the preview: it routes nothing more.
    content->setPanel(nullptr);
}

std::optional<std::string> PipPanel::appName() const
{
    if (!target.owningApplication) return std::nullopt;
    return target.owningApplication->applicationName;
}

std::string PipPanel::appNameOrEmpty() const { return appName().value_or(""); }

std::optional<core::Rect> PipPanel::listedSourceBounds() const { return listedBounds(target.windowID); }

core::Rect PipPanel::sourceFrame() const { return listedSourceBounds().value_or(target.frame); }

// Tries the panel's current screen, then the main screen, then the first listed screen; with no
// screens it gives nullopt.
std::optional<ui::Screen> PipPanel::screenOrFallback() const
{
    if (auto current = screen()) return current;
    if (auto main = ui::mainScreen()) return main;
    const auto all = ui::screens();
    return all.empty() ? std::nullopt : std::optional(all.front());
}

// ---- host callbacks ----

void PipPanel::installHostCallbacks()
{
    const QPointer<PipPanel> self(this);
    // Raised on the capture queue: the effect runs on the main queue.
    const auto onMain = [self](std::function<void(PipPanel&)> effect) {
        dispatch::main().async([self, effect] {
            if (self) effect(*self);
        });
    };

    // Captures only a QPointer to the view and applies the frame on the queue that raised it, with
    // no hop to the main queue.
    mirror->onFrame = [view = QPointer<views::PanelContentView>(content)](desktop::PixelBufferRef frame) {
        if (view) view->apply(std::move(frame));
    };
    // This callback, onStartError and onStopped check self where they are raised, without the
    // main-queue wrapper.
    mirror->onSourceFullscreen = [self] {
        if (self) self->content->showFullscreenHint("全屏应用会导致预览失效，建议使用最大化");
    };
    // The fullscreen-hint flag follows the frozen state. Freezing shows the doze hint, and thawing
    // removes the freeze hint.
    mirror->onSourceFrozen = [onMain](bool frozen) {
        onMain([frozen](PipPanel& panel) {
            panel.content->setFullscreenHintActive(frozen);
            if (frozen)
                panel.content->showHint("小窗打盹了，双击小窗打开原应用即可恢复", panels::HintKind::doze);
            else
                panel.content->hideFreezeHint();
        });
    };
    // Runs the rescue synchronously on the parking queue, and the mirror gets its outcome as the
    // return value, so the calling queue waits until it finishes.
    mirror->onFrozenByOcclusion = [](desktop::WindowID windowID) {
        WindowParking& parking = WindowParking::shared();
        return parking.queue().syncResult([&] { return parking.rescueOutcome(windowID); });
    };
    mirror->onCaptureDead = [onMain] {
        onMain([](PipPanel& panel) {
            panel.content->setFullscreenHintActive(true);
            panel.content->showHint("全屏应用不支持预览，建议使用最大化代替全屏", panels::HintKind::captureDead);
        });
    };
    mirror->onCaptureRecovered = [onMain] {
        onMain([](PipPanel& panel) { panel.content->setFullscreenHintActive(false); });
    };
    mirror->onContentRegion = [onMain](core::Rect region) {
        onMain([region](PipPanel& panel) { panel.content->setBaseContentRegion(region); });
    };
    mirror->onStartError = [self](std::string message) {
        if (self) self->content->showHint({"流启动失败：%@", message});
    };
    // A stopped stream closes the panel without the fade; the message, when present, goes only to
    // the system log.
    mirror->onStopped = [self](std::optional<std::string> message) {
        if (self) self->closePanel(false);
        if (message) core::systemLog::write("[Glimra] 流停止: " + *message);
    };
}

// Runs once, some seconds after construction. It returns quietly when the panel is hidden or
// closed, or when frames were both delivered and applied. Otherwise it tells three cases apart:
// frames delivered but none applied; none delivered though the capture permission preflight
// passes; and none delivered with the preflight failing.
void PipPanel::selfCheck()
{
    if (!isVisible() || !isRegistered(this)) return;
    const long delivered = mirror->framesDelivered();
    const long applied = mirror->framesApplied();
    if (delivered > 0 && applied > 0) return;
    if (delivered > 0) {
        Diag::log("3s自检: delivered=" + std::to_string(delivered) + " applied=0 → 帧状态异常");
        content->showHint("收到画面流但帧状态异常，请查看控制台日志 [Glimra]");
    } else if (desktop::permissions().screenCapturePreflight()) {
        Diag::log("3s自检: 无帧 但 preflightScreen=true → 源窗口可能受保护或流异常");
        content->showHint(
            "未收到画面：若刚授权过屏幕录制，请从菜单栏重启 Glimra 后重试；否则源窗口可能受系统保护（DRM）");
    } else {
        Diag::log("3s自检: 无帧 且 preflightScreen=false → 权限未生效");
        content->showHint(
            "屏幕录制权限未生效\n请在系统设置授权后，从菜单栏 Glimra 点「授权后重启 Glimra 以生效」");
    }
}

// ---- the source-alive check ----

void PipPanel::startLifecycleCheck()
{
    // Cancels any earlier first tick and timer, so that calling this again restarts the check
    // instead of running two.
    checkStart_.cancel();
    checkTimer_.cancel();
    checkStart_ =
        dispatch::main().asyncAfter(panels::SourceAliveCheck::firstTickDelay, [self = QPointer<PipPanel>(this)] {
            if (!self) return;
            // The first tick can close the panel, which unregisters it and queues its deletion.
            // Registration is therefore checked again before the repeating timer is created.
            self->checkSourceAlive();
            if (!self || !isRegistered(self)) return;
            self->checkTimer_ = dispatch::Timer(dispatch::main(), panels::SourceAliveCheck::tickInterval, [self] {
                if (self) self->checkSourceAlive();
            });
            // Every panel's check wakes the main thread at the same moments.
            self->checkTimer_.alignTicks(true);
        });
}

// Each tick feeds aliveCheck_ the delivered-frame count, a query for the source window's state and
// the pause flag, then applies the returned effects in order. An unregistered panel cancels its
// timer instead, which covers a tick that was already queued.
void PipPanel::checkSourceAlive()
{
    if (!isRegistered(this)) {
        checkTimer_.cancel();
        return;
    }
    std::optional<std::string> bundleID;
    // A bundle identifier is passed only when it is non-empty; otherwise nullopt is passed.
    if (target.owningApplication && !target.owningApplication->bundleIdentifier.empty())
        bundleID = target.owningApplication->bundleIdentifier;
    const auto effects = aliveCheck_.tick(
        mirror->framesDelivered(),
        [&](bool framesActive) {
            return EventBridge::sourceWindowState(target.windowID, target.life, bundleID, framesActive);
        },
        isPaused);
    for (const panels::AliveEffect& effect : effects) {
        switch (effect.kind) {
        case panels::AliveEffect::Kind::log: Diag::log(effect.text); break;
        case panels::AliveEffect::Kind::showClosingHint:
            content->showHint("源窗口已关闭，即将自动收起…", panels::HintKind::closing);
            break;
        case panels::AliveEffect::Kind::withdrawClosingHint: content->withdrawClosingHint(); break;
        case panels::AliveEffect::Kind::setFrozenBanner:
            // The cause is worked out only when the banner turns on; turning it off keeps the last
            // cause.
            if (effect.on) content->frozenBanner().setCause(frozenCause(target));
            content->setFrozenBanner(effect.on);
            break;
        // Closing ends the loop, so no later effect touches a closing panel.
        case panels::AliveEffect::Kind::closePanel: closePanel(true); return;
        }
    }
}

// ---- registry ----

const std::vector<PipPanel*>& PipPanel::all() { return registry(); }

bool PipPanel::isRegistered(const PipPanel* panel)
{
    const auto& panels = registry();
    // A null pointer is never registered. The search is linear over the live panels.
    return panel && std::find(panels.begin(), panels.end(), panel) != panels.end();
}

// Repeated calls do nothing, because the first call unregisters. Checks and stream stop first;
// then the pin session and preview are wound down, and the source is handed back to parking before
// the panel leaves the registry.
void PipPanel::closePanel(bool animated)
{
    if (!isRegistered(this)) return;
    checkStart_.cancel();
    checkTimer_.cancel();
    mirror->stop();
    hoverPreview->cancelPendingShow();
    pinSession->exitPinnedPreview(std::nullopt, std::nullopt, false);
    // A restore still waiting for the front handoff would otherwise die with the session.
    pinSession->finishPendingRestore();
    WindowParking::shared().restoreAsync(target.windowID);
    hoverPreview->hidePreview();
    std::erase(registry(), this);
    countChanged();

    // Late menu rows, timers and callbacks find the panel gone.
    const auto orderOutAndDelete = [self = QPointer<PipPanel>(this)] {
        if (!self) return;
        self->orderOut();
        dispatch::main().async([self] { delete self.data(); });
    };
    if (animated)
        animateAlpha(0, closeFadeDuration, orderOutAndDelete);
    else
        orderOutAndDelete();
}

void PipPanel::closeEvent(QCloseEvent* event)
{
    // A close request from outside ends the panel as its close button does; hiding it
    // alone would leave it capturing and listed.
    if (isRegistered(this)) {
        // The close is ignored here and replaced by the animated close, which hides the panel and
        // deletes it later.
        event->ignore();
        closePanel(true);
        return;
    }
    ui::Window::closeEvent(event);
}

// A single static listener slot; assigning to it replaces any earlier listener.
std::function<void()>& PipPanel::onCountChange()
{
    static std::function<void()> told;
    return told;
}

void PipPanel::syncMiniWindowFlag()
{
    const std::size_t count = registry().size();
    const bool any = count > 0;
    // Logs only when the flag actually flips, but stores the value on every call.
    if (WindowParking::hasMiniWindows.load() != any) {
        Diag::log("小窗镜像: 现在 " + std::to_string(count) + " 个小窗 ⇒ 外来窗口找回" +
                  (any && !WindowParking::rescueWithPips()
                       ? "**暂停**（`foreignRescueWithPips=NO`：有小窗时不碰虚拟屏上的外来窗口）"
                       : "照常跑（有小窗也救；要退回老行为见 `rescueWithPips` 的注释）"));
    }
    WindowParking::hasMiniWindows.store(any);
}

void PipPanel::countChanged()
{
    syncMiniWindowFlag();
    // A copy of the listener is queued, so it runs later on the main queue and not inside the
    // registry change.
    if (onCountChange()) dispatch::main().async(onCountChange());
}

std::optional<desktop::DisplayID> PipPanel::screenID(const std::optional<ui::Screen>& screen)
{
    if (!screen) return std::nullopt;
    return screen->displayID;
}

// ---- the press that the platform did not deliver ----

void PipPanel::watchPresses(QWidget& widget)
{
    widget.installEventFilter(this);
    for (QWidget* child : widget.findChildren<QWidget*>()) child->installEventFilter(this);
}

// Only left presses and double-clicks are taken, and never during this filter's own dispatch. The
// event is sent to its target by hand. If nothing set mouseDownHandled and the press hit the
// content view itself rather than a child, the view's mouseDown is called directly. A double-click
// gives a clickCount of 2.
bool PipPanel::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (dispatchingPress_ || !press || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return ui::Window::eventFilter(watched, event);

    auto* mouse = static_cast<QMouseEvent*>(event);
    const int clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
    const core::Point screenPoint = ui::screenPoint(mouse->globalPosition());
    Diag::log("panel sendEvent: loc=" + core::pointText(convertFromScreen(screenPoint)) +
              " click=" + std::to_string(clickCount));
    mouseDownHandled = false;
    const QPointF local = content->mapFromGlobal(mouse->globalPosition());
    // Hit-testing happens before the event is delivered, in the coordinates of the content view.
    const bool hitsContentItself = content->rect().contains(local.toPoint()) && !content->childAt(local.toPoint());

    QPointer<PipPanel> self(this);
    QPointer<views::PanelContentView> view(content);
    dispatchingPress_ = true;
    QApplication::sendEvent(watched, event);
    // Delivered here: the caller must not hand it to the ancestors as well.
    event->accept();
    // If the panel was destroyed while handling the press, the filter returns at once without
    // touching any member.
    if (!self) return true;
    dispatchingPress_ = false;

    if (!mouseDownHandled && hitsContentItself && view) {
        Diag::log("sendEvent 兜底: mouseDown 未被 AppKit 分发，手动调用 contentView.mouseDown");
        view->mouseDown(local, clickCount, screenPoint);
    }
    return true;
}
