/*
 * Tests the settings window's hot-key recorder through a simulated keyboard and clock. A button on
 * each hot-key row starts a recording; the next key is either stored under the row's Code and
 * Flags keys or refused with a message that takes over the button's title for a while. FakeShell
 * supplies the window's shell hooks and counts suspensions and registrations, so tests can see hot
 * keys suspended while recording and given back afterwards; it also refuses any combination listed
 * in reserved. Each test starts with the window showing tab 1 and the application frontmost, and
 * finds the recorder's log lines by their "快捷键录制" prefix.
 */
#include "foundation/L10n.h"
#include "platform/sim/SimInput.h"
#include "platform/ui/TextFit.h"
#include "settings/SettingsWindowTest.h"
#include "shellcore/HotKeySupport.h"
#include "shellcore/HotKeyTable.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <set>

namespace {

// Key codes sent through the simulated input: escape cancels any recording, and deleteKey, during
// a hold recording, clears the row's custom key.
constexpr int escape = 53;
constexpr int deleteKey = 51;
const std::vector<std::string> optionCommand{"alt", "cmd"};

// The shell as the window sees it through its hooks: names and registrations from the
// store, with combinations another application holds.
struct FakeShell {
    // suspended mirrors the last suspendHotkeys call and is also cleared by registerAllHotkeys.
    // suspensions counts only suspend(true) calls. registrations counts both registerAllHotkeys
    // calls and suspend(false) calls. reserved holds the (code, flags) pairs that
    // registerAllHotkeys reports as taken.
    bool suspended = false;
    int suspensions = 0;
    int registrations = 0;
    std::set<std::pair<int, int>> reserved;

    // Goes through resolveCombination with the stored values, so a row with nothing stored
    // resolves to its table default; the first test relies on this.
    static app::HotKeyCombination stored(const app::HotkeySpec& spec)
    {
        const auto settings = spec.settings();
        return app::resolveCombination(spec, settings.code.stored(), settings.flags.stored());
    }

    SettingsWindow::ShellHooks hooks()
    {
        SettingsWindow::ShellHooks hooks;
        // An unknown prefix names nothing and yields an empty string.
        hooks.hotkeyName = [](const std::string& prefix) {
            const auto spec = app::hotkeySpec(app::hotkeySpecs(), prefix);
            if (!spec) return std::string();
            const auto combination = stored(*spec);
            return HotKeySupport::displayName(combination.code, combination.flags);
        };
        // Hold rows are never refused. A non-hold row whose resolved pair is in reserved is
        // reported as taken. For example, with reserved holding {keyK, 0x900}, storing that pair
        // on captureHotKey makes this hook refuse it.
        hooks.registerAllHotkeys = [this] {
            suspended = false;
            ++registrations;
            std::vector<SettingsWindow::RefusedHotkey> refused;
            for (const auto& spec : app::hotkeySpecs()) {
                const auto combination = stored(spec);
                if (!spec.isHold && reserved.count({combination.code, combination.flags}))
                    refused.push_back({spec.keyPrefix, desktop::HotKeyStatus::taken});
            }
            return refused;
        };
        // Resuming counts as a registration, so refusals and cancels that give the hot keys back
        // raise registrations too.
        hooks.suspendHotkeys = [this](bool suspend) {
            suspended = suspend;
            if (suspend)
                ++suspensions;
            else
                ++registrations;
        };
        return hooks;
    }
};

class HotkeyRecorderTest : public SettingsWindowTest {
protected:
    // Members: at file scope they would clash with the decision test's, which a unity batch joins.
    static constexpr int keyK = 40, keyP = 35, keyM = 46;

    // The hooks are installed before the tab is shown, so every call the window makes goes to
    // shell.
    void SetUp() override
    {
        SettingsWindowTest::SetUp();
        SettingsWindow::setShellHooks(shell.hooks());
        world().setFrontmost(world().ownPid());
        window().showSettings(1);
        clock().runUntilIdle();
    }

    void TearDown() override
    {
        // Advancing two seconds lets any timed title restore still pending from the test run out
        // before the base teardown.
        window().close();
        clock().advance(2);
        SettingsWindowTest::TearDown();
    }

    // The desktop's input is assumed to be the simulated one.
    sim::SimInput& input() { return static_cast<sim::SimInput&>(*desktop().input); }

    // A row's button is found by the object name equal to its key prefix; title reports "(no
    // button)" instead of failing, so expectations can still print.
    static QPushButton* button(const std::string& prefix)
    {
        return window().contentArea()->findChild<QPushButton*>(QString::fromStdString(prefix));
    }
    static std::string title(const std::string& prefix)
    {
        const auto* found = button(prefix);
        return found ? found->text().toStdString() : "(no button)";
    }
    static std::string holdSubtitle()
    {
        const auto* row = window().contentArea()->findChild<SettingsRowView*>("holdRow");
        return row && row->subtitleLabel ? row->subtitleLabel->text().toStdString() : "(no hold row)";
    }

    void startRecording(const std::string& prefix)
    {
        ASSERT_NE(button(prefix), nullptr) << prefix;
        button(prefix)->click();
        clock().runUntilIdle();
    }
    // Key down and key up go with the same modifiers, then the clock runs until idle so the window
    // has handled both.
    void press(int code, const std::vector<std::string>& modifiers = {})
    {
        input().userKeyDown(code, modifiers);
        input().userKeyUp(code, modifiers);
        clock().runUntilIdle();
    }
    // Checks that both keys are absent, which is stricter than checking that the values did not
    // change.
    void expectNothingStored(const std::string& prefix)
    {
        EXPECT_FALSE(store().contains(prefix + "Code"));
        EXPECT_FALSE(store().contains(prefix + "Flags"));
    }

    FakeShell shell;
};

// Rows are listed in the tab's order, so each button's top must lie below the previous one.
// Showing the tab neither registers hot keys nor writes the defaults into the store.
TEST_F(HotkeyRecorderTest, NothingStoredShowsTheTableDefaultsInTheTabsOwnOrder)
{
    const std::vector<std::pair<std::string, std::string>> rows{
        {"captureHotKey", "⌥⌘P"}, {"focusCreateHotKey", "⌥⌘F"},  {"toggleHotKey", "⌥⌘B"},
        {"holdHideHotKey", "fn"}, {"pauseAllHotKey", "⌥⌘M"},     {"closeAllHotKey", "⌥⌘W"},
        {"tileAllHotKey", "⌥⌘T"}, {"cursorRescueHotKey", "⌥⌘R"},
    };
    int previousTop = -1;
    for (const auto& [prefix, expected] : rows) {
        EXPECT_EQ(title(prefix), expected) << prefix;
        const int top = button(prefix) ? button(prefix)->mapTo(window().contentArea(), QPoint()).y() : -1;
        EXPECT_GT(top, previousTop) << prefix << " is out of row order";
        previousTop = top;
    }
    EXPECT_NE(holdSubtitle().find("fn"), std::string::npos) << holdSubtitle();
    EXPECT_EQ(shell.registrations, 0);
    for (const auto& [prefix, expected] : rows) expectNothingStored(prefix);
}

// The stored flags are whatever the window derives from the modifier names. Control alone is
// enough to be accepted. A stored combination writes no recorder log line, and it is registered
// once.
TEST_F(HotkeyRecorderTest, APressWithCommandOptionOrControlIsStoredAndRegistered)
{
    startRecording("captureHotKey");
    EXPECT_TRUE(window().recording());
    EXPECT_TRUE(shell.suspended);
    EXPECT_EQ(title("captureHotKey"), "按下快捷键…");

    // A second button does nothing while one records.
    button("toggleHotKey")->click();
    EXPECT_EQ(title("toggleHotKey"), "⌥⌘B");

    press(keyK, {"ctrl", "alt", "shift", "cmd"});
    EXPECT_FALSE(window().recording());
    EXPECT_EQ(store().integer("captureHotKeyCode"), keyK);
    EXPECT_EQ(store().integer("captureHotKeyFlags"), 0x1B00);
    EXPECT_FALSE(shell.suspended);
    EXPECT_EQ(shell.registrations, 1);
    EXPECT_EQ(title("captureHotKey"), "⌃⌥⇧⌘K");

    startRecording("toggleHotKey");
    press(keyK, {"ctrl"});
    EXPECT_EQ(store().integer("toggleHotKeyFlags"), 0x1000);
    EXPECT_TRUE(linesWith("快捷键录制").empty());
}

// Shift alone, a key with no code, and Escape (with or without cmd) each end the recording, store
// nothing and give the hot keys back. Each startRecording suspends once: capture, tileAll and
// pauseAll twice, making 4.
TEST_F(HotkeyRecorderTest, RefusalsAndEscapeStoreNothingAndGiveTheHotKeysBack)
{
    startRecording("captureHotKey");
    press(keyK, {"shift"});
    EXPECT_FALSE(window().recording());
    EXPECT_FALSE(shell.suspended);
    EXPECT_EQ(title("captureHotKey"), "需包含 ⌘/⌥/⌃");
    expectNothingStored("captureHotKey");

    // A key the desktop has no code for (Ö on a German keyboard) would read back as the
    // row's default key.
    startRecording("tileAllHotKey");
    press(-1, {"ctrl", "alt"});
    EXPECT_FALSE(shell.suspended);
    EXPECT_EQ(title("tileAllHotKey"), "不支持此键");
    expectNothingStored("tileAllHotKey");
    EXPECT_EQ(linesWith("快捷键录制"),
              std::vector<std::string>{"快捷键录制: tileAllHotKey = ⌃⌥Key-1 无对应键码 ⇒ 未保存"});

    for (const auto& modifiers : {std::vector<std::string>{}, std::vector<std::string>{"cmd"}}) {
        startRecording("pauseAllHotKey");
        EXPECT_TRUE(shell.suspended);
        press(escape, modifiers);
        EXPECT_FALSE(window().recording());
        EXPECT_FALSE(shell.suspended);
        EXPECT_EQ(title("pauseAllHotKey"), "⌥⌘M");
        expectNothingStored("pauseAllHotKey");
    }
    EXPECT_EQ(shell.suspensions, 4);
}

// keyP with option and command is captureHotKey's default, so toggleHotKey cannot take it. Once
// pauseAll stores keyK/0x300, capture cannot take it either. After 1.3 s the message is gone, and
// keyM with option and command, pauseAll's old default, is accepted for capture.
TEST_F(HotkeyRecorderTest, ACombinationAnotherRowUsesIsRefused)
{
    // Another row's default.
    startRecording("toggleHotKey");
    press(keyP, optionCommand);
    EXPECT_EQ(title("toggleHotKey"), "与其他快捷键冲突");
    expectNothingStored("toggleHotKey");
    EXPECT_FALSE(shell.suspended);

    // Another row's stored combination; its old default is free again.
    store().set("pauseAllHotKeyCode", keyK);
    store().set("pauseAllHotKeyFlags", 0x300);
    startRecording("captureHotKey");
    press(keyK, {"shift", "cmd"});
    expectNothingStored("captureHotKey");
    EXPECT_FALSE(shell.suspended);
    EXPECT_EQ(shell.registrations, 2);  // both by giving the hot keys back

    const auto lines = linesWith("快捷键录制");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "快捷键录制: toggleHotKey = ⌥⌘P 与 captureHotKey 冲突 ⇒ 未保存");
    EXPECT_EQ(lines[1], "快捷键录制: captureHotKey = ⇧⌘K 与 pauseAllHotKey 冲突 ⇒ 未保存");

    clock().advance(1.3);
    startRecording("captureHotKey");
    press(keyM, optionCommand);
    EXPECT_EQ(store().integer("captureHotKeyCode"), keyM);
}

// The window stores the combination, the registration hook refuses it, and the earlier values are
// put back and registered again, making two registrations. The closeAll case shows the put-back
// keeps the original types: an integer code and a string flags value.
TEST_F(HotkeyRecorderTest, ARegistrationRefusalPutsBothKeysBackAsTheyWere)
{
    shell.reserved = {{keyK, 0x900}};

    startRecording("captureHotKey");
    press(keyK, optionCommand);
    expectNothingStored("captureHotKey");
    EXPECT_EQ(title("captureHotKey"), "已被其他应用占用");
    EXPECT_EQ(shell.registrations, 2);  // the refused try and the one after putting back
    EXPECT_FALSE(shell.suspended);

    // Values of the wrong type are put back exactly too.
    store().set("closeAllHotKeyCode", 12);
    store().set("closeAllHotKeyFlags", "0x900");
    startRecording("closeAllHotKey");
    press(keyK, optionCommand);
    EXPECT_EQ(store().integer("closeAllHotKeyCode"), 12);
    EXPECT_EQ(store().string("closeAllHotKeyFlags"), "0x900");

    const auto lines = linesWith("快捷键录制");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "快捷键录制: captureHotKey = ⌥⌘K 注册被拒（状态 -9878）⇒ 已还原");
}

// A hold recording does not wait for a press: it polls the keys already held and takes the first
// candidate on its first tick, 63 with flags 0 here, although 55 is also down. With only 54 held,
// the stored pair is 54/0x100, shown as "右⌘" both on the button and in the hold row's subtitle.
TEST_F(HotkeyRecorderTest, TheHoldKeyIsTheFirstCandidateDownOnTheFirstTick)
{
    input().userKeyDown(63);
    input().userKeyDown(55);
    startRecording("holdHideHotKey");
    EXPECT_TRUE(shell.suspended);
    clock().advance(0.05);
    EXPECT_FALSE(window().recording());
    EXPECT_EQ(store().integer("holdHideHotKeyCode"), 63);
    EXPECT_EQ(store().integer("holdHideHotKeyFlags"), 0);
    EXPECT_FALSE(shell.suspended);
    input().userKeyUp(63);
    input().userKeyUp(55);

    input().userKeyDown(54);
    startRecording("holdHideHotKey");
    clock().advance(0.05);
    input().userKeyUp(54);
    EXPECT_EQ(store().integer("holdHideHotKeyCode"), 54);
    EXPECT_EQ(store().integer("holdHideHotKeyFlags"), 0x100);
    EXPECT_EQ(title("holdHideHotKey"), "右⌘");
    EXPECT_NE(holdSubtitle().find("右⌘"), std::string::npos) << holdSubtitle();
    EXPECT_EQ(linesWith("快捷键录制").back(), "快捷键录制: holdHideHotKey = 右⌘（按住型·轮询录到）");

    // Ordinary keys go on to the window; Escape ends it with nothing stored.
    startRecording("holdHideHotKey");
    press(keyK, {"cmd"});
    clock().advance(0.2);
    EXPECT_TRUE(window().recording());
    input().userKeyDown(escape);
    clock().advance(0.05);
    input().userKeyUp(escape);
    EXPECT_FALSE(window().recording());
    EXPECT_FALSE(shell.suspended);
    EXPECT_EQ(store().integer("holdHideHotKeyCode"), 54);
}

// Delete removes both stored keys rather than writing a new pair, so the row falls back to its
// built-in default. The message still shows 1.15 s after the key went down and is gone by 1.3 s.
TEST_F(HotkeyRecorderTest, DeleteDuringAHoldRecordingGoesBackToFnWithAMessage)
{
    store().set("holdHideHotKeyCode", 58);
    store().set("holdHideHotKeyFlags", 0x800);
    startRecording("holdHideHotKey");
    input().userKeyDown(deleteKey);
    clock().advance(0.05);
    input().userKeyUp(deleteKey);
    expectNothingStored("holdHideHotKey");
    EXPECT_FALSE(window().recording());
    EXPECT_FALSE(shell.suspended);
    EXPECT_EQ(linesWith("快捷键录制"),
              std::vector<std::string>{"快捷键录制: holdHideHotKey 已清除自定键 ⇒ 回到内置默认"});
    EXPECT_EQ(title("holdHideHotKey"), "已恢复默认键");
    EXPECT_NE(holdSubtitle().find("fn"), std::string::npos) << holdSubtitle();
    clock().advance(1.1);
    EXPECT_EQ(title("holdHideHotKey"), "已恢复默认键");
    clock().advance(0.15);
    EXPECT_EQ(title("holdHideHotKey"), "fn");
}

// The second refusal, at 0.8 s, restarts the timer: it still shows at 1.6 s and is gone 1.25 s
// after it appeared.
TEST_F(HotkeyRecorderTest, ASecondMessageReplacesTheFirstAndStandsItsOwnTime)
{
    startRecording("captureHotKey");
    press(keyK);
    clock().advance(0.8);
    startRecording("captureHotKey");
    press(keyK, {"shift"});
    EXPECT_EQ(title("captureHotKey"), "需包含 ⌘/⌥/⌃");
    clock().advance(0.8);  // 1.6 s after the first
    EXPECT_EQ(title("captureHotKey"), "需包含 ⌘/⌥/⌃");
    clock().advance(0.45);
    EXPECT_EQ(title("captureHotKey"), "⌥⌘P");
}

// Switching tabs rebuilds the buttons, yet the recording and its prompt carry over, and a standing
// message survives rebuildContent.
TEST_F(HotkeyRecorderTest, ARecordingGoesOnAcrossARebuild)
{
    startRecording("tileAllHotKey");
    window().showSettings(0);
    clock().runUntilIdle();
    EXPECT_TRUE(window().recording());
    window().showSettings(1);
    clock().runUntilIdle();
    EXPECT_EQ(title("tileAllHotKey"), "按下快捷键…");

    press(keyK, optionCommand);
    EXPECT_EQ(store().integer("tileAllHotKeyCode"), keyK);
    EXPECT_EQ(title("tileAllHotKey"), "⌥⌘K");

    // A message standing at a rebuild stays on the new button.
    startRecording("tileAllHotKey");
    press(keyK);
    window().rebuildContent();
    EXPECT_EQ(title("tileAllHotKey"), "需包含 ⌘/⌥/⌃");
}

// Closing ends both kinds of recording and resumes the hot keys, so a later key press or a held
// key stores nothing. Reopening with no tab given shows the default title again.
TEST_F(HotkeyRecorderTest, ClosingEndsTheRecordingAndGivesTheHotKeysBack)
{
    startRecording("captureHotKey");
    window().close();
    clock().runUntilIdle();
    EXPECT_FALSE(window().recording());
    EXPECT_FALSE(shell.suspended);
    press(keyK, optionCommand);
    expectNothingStored("captureHotKey");

    window().showSettings(std::nullopt);
    clock().runUntilIdle();
    EXPECT_EQ(title("captureHotKey"), "⌥⌘P");

    startRecording("holdHideHotKey");
    window().close();
    input().userKeyDown(54);
    clock().advance(0.2);
    input().userKeyUp(54);
    expectNothingStored("holdHideHotKey");
    EXPECT_FALSE(shell.suspended);
}

// A message timer from the closed window leaves nothing behind: 1.5 s later, after visiting tab 2,
// the button shows its default title.
TEST_F(HotkeyRecorderTest, ClosingDuringAMessageLeavesNothingBehind)
{
    startRecording("captureHotKey");
    press(keyK, {"shift"});
    window().close();
    clock().advance(0.5);
    window().showSettings(2);
    clock().advance(1.0);
    window().showSettings(1);
    clock().runUntilIdle();
    EXPECT_EQ(title("captureHotKey"), "⌥⌘P");
}

// For each appLanguage value from 1 to 8, the tab is rebuilt and every label is checked for
// clipping. Each recorder message is then set on the capture button in turn and checked the same
// way. Finally, no missing-translation line may have been logged.
TEST_F(HotkeyRecorderTest, EveryLanguageShowsTheTabAndEveryMessageUncut)
{
    const std::vector<std::string> messages{"按下快捷键…",      "需包含 ⌘/⌥/⌃",     "已恢复默认键",
                                            "与其他快捷键冲突", "已被其他应用占用", "不支持此键"};
    for (int language = 1; language <= 8; ++language) {
        store().set("appLanguage", language);
        window().rebuildContent();
        for (const QLabel* label : window().contentArea()->findChildren<QLabel*>())
            EXPECT_FALSE(ui::textClipped(*label)) << language << " " << label->text().toStdString();
        auto* recorder = button("captureHotKey");
        ASSERT_NE(recorder, nullptr);
        for (const auto& message : messages) {
            recorder->setText(QString::fromStdString(L10n::t(message)));
            EXPECT_FALSE(ui::textClipped(*recorder)) << language << " " << recorder->text().toStdString();
        }
    }
    EXPECT_EQ(linesWith("L10n 缺翻译"), std::vector<std::string>{});
}

}  // namespace
