/*
 * Builds the status menu as a flat list of entries from a snapshot of inputs, with no UI calls.
 * The list holds an update row when an update is under way, permission rows, the window section
 * and the fixed commands. The window section measures up to menuWindowLimit rows to choose one row
 * width, shows up to menuInlineRows rows inline, and adds a "more" entry carrying the count.
 * Comparison helpers say whether shown rows differ from fresh ones by identity or label.
 * MenuRebuildGate holds back rebuilds asked for while the menu is open.
 */
#include "app/MenuModel.h"

#include "foundation/L10n.h"
#include "platform/core/TextFormat.h"
#include "platform/ui/LiteralText.h"
#include "update/ShortenedText.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

// Substitutes a placeholder for a missing application name and for a missing or empty title. With
// isolate, each part is wrapped for display. Without it, the label is the one used for measuring
// and comparing rows.
std::string rowLabel(const desktop::ShareableWindow& window, bool isolate)
{
    const std::string app =
        ui::oneLine(window.owningApplication ? window.owningApplication->applicationName : L10n::t("未知应用"));
    const std::string title = ui::oneLine(window.title && !window.title->empty() ? *window.title : L10n::t("(无标题)"));
    return isolate ? ui::isolated(app) + " · " + ui::isolated(title) : app + " · " + title;
}

// Floors the fraction, so 0.999 gives 99 and 100 appears only at a full fraction.
long long percentOf(double fraction) { return static_cast<long long>(std::floor(fraction * 100)); }

MenuEntry item(std::string title, std::optional<Command> command, bool enabled, MenuLook look = MenuLook::plain)
{
    MenuEntry entry;
    entry.title = std::move(title);
    entry.command = command;
    entry.enabled = enabled;
    entry.look = look;
    return entry;
}

MenuEntry separator()
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::separator;
    return entry;
}

// Idle gives no row. Available and ready are clickable accent rows, and downloading and installing
// are disabled. A negative download fraction means the progress is unknown, so no percentage is
// shown.
std::optional<MenuEntry> updateRow(const UpdatePhase& phase)
{
    using Kind = UpdatePhase::Kind;
    const std::string version = ShortenedText::forRow(phase.manifest.shortVersion);
    switch (phase.kind) {
    case Kind::available:
        return item(core::formatText(L10n::t("新版本 %@ 可用，点击下载"), {version}), Command::startUpdateDownload,
                    true, MenuLook::accent);
    case Kind::downloading:
        if (phase.fraction < 0) return item(core::formatText(L10n::t("正在下载 %@…"), {version}), std::nullopt, false);
        return item(core::formatText(L10n::t("正在下载 %@…（已完成 %d%%）"), {version, percentOf(phase.fraction)}),
                    std::nullopt, false);
    case Kind::ready:
        return item(core::formatText(L10n::t("%@ 已下载，点击重启安装"), {version}), Command::installUpdateNow, true,
                    MenuLook::accent);
    case Kind::installing: return item(core::formatText(L10n::t("正在安装 %@…"), {version}), std::nullopt, false);
    case Kind::idle: break;
    }
    return std::nullopt;
}

void appendWindowSection(const MenuInputs& in, MenuPlan& plan)
{
    // Only the first menuWindowLimit windows are measured or counted.
    const std::size_t count = std::min(in.windows.size(), menuWindowLimit);
    double width = menuMinimumWidth;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& window = in.windows[i];
        // A window without a thumbnail width, or inputs without callbacks, count as 0 wide.
        const double thumb = in.thumbnailWidth ? in.thumbnailWidth(window.windowID).value_or(0) : 0;
        const double text = in.measure ? in.measure(menuRowLabel(window)) : 0;
        // The widest row sets one shared width, never below menuMinimumWidth.
        width = std::max(width, naturalRowWidth(text, thumb));
    }
    plan.rowWidth = width;

    MenuEntry header;
    header.kind = MenuEntry::Kind::header;
    header.title = L10n::t("点击窗口创建应用小窗，点击右侧按钮，创建聚焦小窗");
    header.enabled = false;
    plan.entries.push_back(header);

    // Rows store an index into in.windows, not a copy of the window.
    const std::size_t inlineCount = count <= menuInlineRows ? count : menuInlineRows;
    for (std::size_t i = 0; i < inlineCount; ++i) {
        MenuEntry row;
        row.kind = MenuEntry::Kind::windowRow;
        row.window = i;
        plan.entries.push_back(row);
    }
    // Shown only when there are more windows than inline rows; its window field holds the total
    // count.
    if (count > menuInlineRows) {
        MenuEntry more;
        more.kind = MenuEntry::Kind::more;
        more.title = core::formatText(L10n::t("（共 %d 个窗口）"), {static_cast<long long>(count)});
        more.window = count;
        plan.entries.push_back(more);
    }
}

// A number the server gave to a new window names another window, whose row picks that one.
bool sameWindow(const desktop::ShareableWindow& a, const desktop::ShareableWindow& b) { return a.ref() == b.ref(); }

}  // namespace

// Changes whenever the update row's text would change. Available includes the build, so a new
// build of the same version counts as a change. Downloading changes once per whole percent, or
// shows "?" while progress is unknown.
std::string updateRowStateKey(const UpdatePhase& phase)
{
    using Kind = UpdatePhase::Kind;
    switch (phase.kind) {
    case Kind::available:
        return "available " + phase.manifest.shortVersion + " build " + std::to_string(phase.manifest.build);
    case Kind::downloading:
        return "downloading " + phase.manifest.shortVersion + " " +
               (phase.fraction < 0 ? std::string("?") : std::to_string(percentOf(phase.fraction)) + "%");
    case Kind::ready: return "ready " + phase.manifest.shortVersion;
    case Kind::installing: return "installing " + phase.manifest.shortVersion;
    case Kind::idle: break;
    }
    return "idle";
}

std::string menuRowLabel(const desktop::ShareableWindow& window) { return rowLabel(window, false); }

std::string menuRowShownLabel(const desktop::ShareableWindow& window) { return rowLabel(window, true); }

// Rows differ when the lengths differ or any pair differs in identity or unisolated label.
bool windowRowsDiffer(const std::vector<desktop::ShareableWindow>& shown,
                      const std::vector<desktop::ShareableWindow>& fresh)
{
    return !std::equal(shown.begin(), shown.end(), fresh.begin(), fresh.end(),
                       [](const desktop::ShareableWindow& a, const desktop::ShareableWindow& b) {
                           return sameWindow(a, b) && menuRowLabel(a) == menuRowLabel(b);
                       });
}

// Compares identity and order only; a changed title does not count.
bool sameWindowOrder(const std::vector<desktop::ShareableWindow>& shown,
                     const std::vector<desktop::ShareableWindow>& fresh)
{
    return std::equal(shown.begin(), shown.end(), fresh.begin(), fresh.end(), sameWindow);
}

// Adds 60 units of fixed padding to the thumbnail and the rounded-up text width, then clamps.
// Example: a text width of 120.3 and a thumbnail of 40 give 40+18+121+42 = 221 before the clamp. A
// negative thumbnail counts as 0.
double naturalRowWidth(double textWidth, double thumbWidth)
{
    const double width = std::ceil(std::max(thumbWidth, 0.0) + 8 + 10 + std::ceil(textWidth) + 8 + 22 + 12);
    return std::clamp(width, menuMinimumWidth, menuMaximumWidth);
}

// One separator follows the permission rows when either permission is missing. The window section
// and the hot-key row need screen recording. The accessibility settings row appears only when
// untrusted. The rows from the panel count down are always present.
MenuPlan planMenu(const MenuInputs& in)
{
    MenuPlan plan;
    auto& entries = plan.entries;

    if (auto row = updateRow(in.phase)) {
        entries.push_back(*row);
        entries.push_back(separator());
    }
    if (!in.screenRecordingGranted)
        entries.push_back(item(L10n::t("屏幕录制权限未授权(点击授权)"), Command::openPermissionAuth, true, MenuLook::red));
    if (!in.accessibilityTrusted)
        entries.push_back(item(L10n::t("辅助功能权限未授权(点击授权)"), Command::openPermissionAuth, true, MenuLook::red));
    if (!in.screenRecordingGranted || !in.accessibilityTrusted) entries.push_back(separator());

    if (in.screenRecordingGranted) {
        if (in.windows.empty())
            entries.push_back(item(L10n::t("未发现可捕获的窗口"), std::nullopt, false));
        else
            appendWindowSection(in, plan);
        entries.push_back(separator());
        entries.push_back(item(L10n::t("快捷键"), Command::showHotkeySettings, true));
    }
    if (!in.accessibilityTrusted)
        entries.push_back(item(L10n::t("打开设置：辅助功能…"), Command::openAXSettings, true));
    entries.push_back(item(core::formatText(L10n::t("当前迷你窗：%d 个"), {static_cast<long long>(in.panelCount)}),
                           std::nullopt, false));
    auto settings = item(L10n::t("设置…"), Command::showSettings, true);
    settings.commandComma = true;
    entries.push_back(settings);
    if (in.isCheckingForUpdates)
        entries.push_back(item(L10n::t("正在检查更新…"), std::nullopt, false));
    else
        entries.push_back(item(L10n::t("检查更新…"), Command::checkForUpdates, true));
    entries.push_back(item(L10n::t("帮助与反馈…"), Command::openHelpCenter, true));
    entries.push_back(item(L10n::t("复制诊断信息"), Command::copyDiagnostics, true));
    entries.push_back(separator());
    entries.push_back(item(L10n::t("退出 Glimra"), Command::quitApp, true));
    return plan;
}

// While the menu is open and the request is not forced, the rebuild is refused and remembered. A
// forced or closed-menu rebuild passes without clearing the mark.
bool MenuRebuildGate::admit(bool force)
{
    if (open_ && !force) {
        dirty_ = true;
        return false;
    }
    return true;
}

void MenuRebuildGate::opened() { open_ = true; }

// Returns whether a rebuild was refused while the menu was open, and clears that mark, so one
// close reports it once.
bool MenuRebuildGate::closed()
{
    open_ = false;
    const bool due = dirty_;
    dirty_ = false;
    return due;
}

}  // namespace app
