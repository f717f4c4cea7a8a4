/*
 * Drives the executable through the pin example scenario and through several small generated
 * scenarios, then checks the state dumps, desktop journal, log lines and settings file each run
 * leaves behind. The PinScenario fixture runs the example once, and every test in it reads named
 * state files that the scenario captured at scripted times. The free helpers pick panels, windows,
 * the hover preview and accessibility writes out of those JSON dumps and journal entries. The
 * later tests build a one-window world with oneWindowScenario, write it to a scratch folder with
 * runScenario, and launch the executable once per case.
 */
#include "scenario/GlimraProcess.h"
#include "scenario/OutputFiles.h"
#include "scenario/ScenarioOnce.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace {

using nlohmann::json;
using testsupport::journal;
using testsupport::logLines;
using testsupport::readFile;
using testsupport::runGlimra;
using testsupport::sameFrame;
using testsupport::TempDir;
using testsupport::writeFile;

// GLIMRA_EXAMPLES_DIR comes from the build, so the fixture finds the example wherever the tests
// run.
const std::string pinScenario = std::string(GLIMRA_EXAMPLES_DIR) + "/pin.json";

// Where the file puts the three source windows.
const json notesFrame = json::parse("[80.0, 120.0, 700.0, 500.0]");
// These frames are compared exactly against the end state, so any rounding in the restore path
// would fail the tests.
const json videoFrame = json::parse("[150.0, 100.0, 1200.0, 800.0]");
const json canvasFrame = json::parse("[60.0, 150.0, 1100.0, 800.0]");

// Returns the first panel whose "source" is the given window id, or a null json when no panel
// shows that window.
json panelOf(const json& state, unsigned source)
{
    for (const auto& p : state["panels"])
        if (p["source"] == source) return p;
    return nullptr;
}

// Linear search by id over the dump's window list; a null json means the window is absent, for
// example closed or quit.
json endWindowOf(const json& state, unsigned id)
{
    for (const auto& w : state["windows"])
        if (w["id"] == id) return w;
    return nullptr;
}

// The front window of the other applications.
json frontForeign(const json& state)
{
    // Returns the first window in dump order not owned by the application; the tests treat that as
    // the frontmost foreign window.
    for (const auto& w : state["windows"])
        if (!w["own"].get<bool>()) return w;
    return nullptr;
}

// The hover preview is the application's own window at level 4; null when none is shown.
json shownPreview(const json& state)
{
    // All three conditions must hold, so a preview at layer 4 that is off screen still counts as
    // not shown.
    for (const auto& w : state["windows"])
        if (w["own"].get<bool>() && w["layer"] == 4 && w["onScreen"].get<bool>()) return w;
    return nullptr;
}

// Counts exact whole-line matches, so a log line with any extra text does not count.
std::size_t count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Half-open test on an [x, y, width, height] frame: for videoFrame [150, 100, 1200, 800], x = 150
// is inside and x = 1350 is not.
bool contains(const json& frame, const json& point)
{
    const double x = point[0], y = point[1];
    return x >= frame[0].get<double>() && x < frame[0].get<double>() + frame[2].get<double>() &&
           y >= frame[1].get<double>() && y < frame[1].get<double>() + frame[3].get<double>();
}

// The accessibility writes of one window, in order.
std::vector<json> axWrites(const std::vector<json>& entries, unsigned window)
{
    // Keeps journal order, which lets callers split the writes into the pin pair and the restore
    // pair.
    std::vector<json> writes;
    for (const auto& e : entries)
        if (e["do"] == "ax.set" && e["window"] == window) writes.push_back(e);
    return writes;
}

// examples/pin.json, run once through the executable.
class PinScenario : public testsupport::ScenarioOnce<PinScenario> {
public:
    // The argument is ignored, so every test of this fixture reads the output of the same example
    // run.
    static std::string scenarioFile(const std::string&) { return pinScenario; }
};

// The final dump must show no panels and every source window back at its starting frame, and each
// saved picture must carry the PNG signature.
TEST_F(PinScenario, RunsToItsQuitWithEveryWindowBackWhereItWas)
{
    EXPECT_EQ(outcome_.status, 0);
    EXPECT_EQ(outcome_.err, "");
    const json end = state("state.json");
    EXPECT_EQ(end["panels"], json::array());
    EXPECT_EQ(endWindowOf(end, 4242)["frame"], notesFrame);
    EXPECT_EQ(endWindowOf(end, 5150)["frame"], videoFrame);
    EXPECT_EQ(endWindowOf(end, 6001)["frame"], canvasFrame);
    // Bytes 1 to 3 of any PNG file spell "PNG", after the leading signature byte.
    for (const char* picture : {"hover.png", "forwarding.png", "pinned.png"})
        EXPECT_EQ(readFile(out() + "/" + picture).substr(1, 3), "PNG") << picture;
}

TEST_F(PinScenario, HoveringShowsThePreviewAfterTheDelayAndLeavingHidesIt)
{
    // The pointer came onto the picture at 2.0; the delay is 0.5 s.
    const json early = state("hover-early.json"), shown = state("hover.json"), left = state("left.json");
    // hover-early is captured before 2.5, the moment the 0.5 s delay runs out.
    EXPECT_FALSE(panelOf(early, 4242)["previewVisible"].get<bool>());
    EXPECT_EQ(shownPreview(early), nullptr);
    EXPECT_TRUE(panelOf(shown, 4242)["previewVisible"].get<bool>());
    const json preview = shownPreview(shown);
    ASSERT_NE(preview, nullptr);
    // Centred on the visible frame [0, 25, 1512, 957], larger than the mini window.
    EXPECT_NEAR(preview["frame"][0].get<double>() + preview["frame"][2].get<double>() / 2, 756, 1e-6);
    EXPECT_NEAR(preview["frame"][1].get<double>() + preview["frame"][3].get<double>() / 2, 503.5, 1e-6);
    // The preview must be more than twice the mini window's width, not merely bigger.
    EXPECT_GT(preview["frame"][2].get<double>(), panelOf(shown, 4242)["frame"][2].get<double>() * 2);
    // Hovering alone must not pin or take over any panel.
    for (const auto& p : shown["panels"]) {
        EXPECT_FALSE(p["pinned"].get<bool>()) << p;
        EXPECT_FALSE(p["takeover"].get<bool>()) << p;
    }

    EXPECT_FALSE(panelOf(left, 4242)["previewVisible"].get<bool>());
    EXPECT_EQ(shownPreview(left), nullptr);
}

TEST_F(PinScenario, AClickPinsTheSourceIntoTheBoxAndEscapePutsItBack)
{
    // The preview frame at hover time is the box that the pinned window is expected to fill.
    const json box = shownPreview(state("hover.json"))["frame"];
    const json pinned = state("pinned.json");
    const json panel = panelOf(pinned, 4242);
    EXPECT_TRUE(panel["pinned"].get<bool>());
    EXPECT_TRUE(panel["takeover"].get<bool>());
    // The window took the preview's place; the preview itself is not shown.
    EXPECT_FALSE(panel["previewVisible"].get<bool>());
    EXPECT_EQ(shownPreview(pinned), nullptr);
    // sameFrame rather than exact equality, and the streamed output shows both frames when they
    // differ.
    EXPECT_TRUE(sameFrame(endWindowOf(pinned, 4242)["frame"], box)) << endWindowOf(pinned, 4242) << box;
    EXPECT_EQ(frontForeign(pinned)["id"], 4242) << "in front of the other applications' windows";

    const json unpinned = state("unpinned.json");
    EXPECT_FALSE(panelOf(unpinned, 4242)["pinned"].get<bool>());
    EXPECT_FALSE(panelOf(unpinned, 4242)["takeover"].get<bool>());
    EXPECT_EQ(endWindowOf(unpinned, 4242)["frame"], notesFrame);
    // The browser covered the notes before the pin and is in front again.
    EXPECT_EQ(unpinned["frontmost"], 502);
    EXPECT_EQ(frontForeign(unpinned)["id"], 5150);

    // The journal: into the box, then back, each write a success.
    const auto writes = axWrites(journal(out()), 4242);
    // At least the two writes into the box and the two writes back must be present before the four
    // are indexed.
    ASSERT_GE(writes.size(), 4u);
    // The first two writes move the window into the box; the next two move it back on Escape.
    std::vector<json> pinWrites(writes.begin(), writes.begin() + 2);
    std::vector<json> leaveWrites(writes.begin() + 2, writes.begin() + 4);
    // All four must fall before 10 s, so they come from this pin and not from the later
    // restore-refused sequence that starts at 14.1.
    for (int i = 0; i < 4; ++i) EXPECT_LT(writes[i]["t"].get<double>(), 10.0) << writes[i];
    // Takes the value of the first successful write of the attribute in the pair; a refused write
    // is skipped, and a null json means none succeeded.
    const auto value = [](const std::vector<json>& pair, const char* attribute) {
        for (const auto& w : pair)
            if (w["attribute"] == attribute && w["result"] == 0) return w["value"];
        return json();
    };
    // Both values come from the pin pair only, so the restore writes cannot satisfy this check.
    const json position = value(pinWrites, "AXPosition"), size = value(pinWrites, "AXSize");
    ASSERT_FALSE(position.is_null() || size.is_null());
    // Position and size are joined into [x, y, width, height] so they compare against the box
    // frame.
    EXPECT_TRUE(sameFrame(json::array({position[0], position[1], size[0], size[1]}), box)) << position << size;
    // The restore writes must carry exactly the notes window's starting position and size.
    EXPECT_EQ(value(leaveWrites, "AXPosition"), json::parse("[80.0, 120.0]"));
    EXPECT_EQ(value(leaveWrites, "AXSize"), json::parse("[700.0, 500.0]"));
}

TEST_F(PinScenario, ARefusedMoveForwardsAClickInThePreviewToTheSourceExactlyOnce)
{
    // In this state window 5150 is pinned without a takeover: its window keeps its frame and the
    // preview stays on screen.
    const json forwarding = state("forwarding.json");
    const json panel = panelOf(forwarding, 5150);
    EXPECT_TRUE(panel["pinned"].get<bool>());
    EXPECT_FALSE(panel["takeover"].get<bool>());
    EXPECT_TRUE(panel["previewVisible"].get<bool>());
    EXPECT_EQ(endWindowOf(forwarding, 5150)["frame"], videoFrame);
    const json preview = shownPreview(forwarding);
    ASSERT_NE(preview, nullptr);

    // The click at (600, 400) in the preview maps to a point of the video window that the
    // preview itself covers: the posted pair went past the preview, into the window.
    std::vector<json> events;
    // Only synthetic input events from the journal are collected; any other entry kinds are
    // ignored.
    for (const auto& e : journal(out()))
        if (e["do"] == "event") events.push_back(e);
    // Exactly one down and one up, which shows the click was forwarded once.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["type"], "leftMouseDown");
    EXPECT_EQ(events[1]["type"], "leftMouseUp");
    for (const auto& e : events) {
        EXPECT_EQ(e["window"], 5150) << e;
        // Both events must land at the same point as the down.
        EXPECT_EQ(e["at"], events[0]["at"]) << e;
        // The point must lie inside the preview and the video window at once, the overlap the
        // comment above describes.
        EXPECT_TRUE(contains(preview["frame"], e["at"])) << e;
        EXPECT_TRUE(contains(videoFrame, e["at"])) << e;
    }
    const auto lines = logLines(out());
    // The fallback log line must appear once, not once per attempt or per event.
    EXPECT_EQ(count(lines, "接管预览: 移动源窗口失败，回退转发模式 id=5150"), 1u);
    // The panel is still pinned in a later dump after the click was forwarded.
    EXPECT_TRUE(panelOf(state("forwarded.json"), 5150)["pinned"].get<bool>());
}

TEST_F(PinScenario, AnUnreportedMinimumIsRecentredInTheBoxAndLearnedIntoTheSettings)
{
    const json clamped = state("clamped.json");
    EXPECT_TRUE(panelOf(clamped, 6001)["takeover"].get<bool>());
    const json frame = endWindowOf(clamped, 6001)["frame"];
    // The window ends at 1000x760 however the box was sized, the minimum the log line below
    // reports.
    EXPECT_EQ(frame[2], 1000.0);
    EXPECT_EQ(frame[3], 760.0);
    // The box is centred on the visible frame, and so is the window that outgrew it.
    EXPECT_NEAR(frame[0].get<double>() + 500, 756, 1e-6);
    EXPECT_NEAR(frame[1].get<double>() + 380, 503.5, 1e-6);
    // Leaving the takeover puts the canvas back at its exact starting frame.
    EXPECT_EQ(endWindowOf(state("clamp-left.json"), 6001)["frame"], canvasFrame);

    const auto lines = logLines(out());
    EXPECT_EQ(count(lines, "最小尺寸学习: com.example.studio → 1000x760"), 1u);
    // The learned minimum is persisted in the defaults file, keyed by the application's identifier
    // with a "WIDTHxHEIGHT" string.
    const json settings = json::parse(readFile(out() + "/config/Glimra/defaults.json"));
    EXPECT_EQ(settings["takeoverLearnedMinSizes"], json::parse(R"({"com.example.studio": "1000x760"})"));
}

TEST_F(PinScenario, ABehaviourStepRefusesTheRestoreAndARetryPutsTheWindowBackOnceLifted)
{
    // Taken over at 14.1; moves refused from 15.0; Escape at 15.5; allowed again at 15.7.
    EXPECT_TRUE(
        sameFrame(endWindowOf(state("restore-refused.json"), 4242)["frame"], shownPreview(state("hover.json"))["frame"]));
    EXPECT_EQ(endWindowOf(state("restore-retried.json"), 4242)["frame"], notesFrame);

    // Only writes at or after the Escape at 15.5 are kept.
    std::vector<json> late;
    for (const auto& w : axWrites(journal(out()), 4242))
        if (w["t"].get<double>() >= 15.5) late.push_back(w);
    // Four writes: the refused position and size pair, then the successful retry pair.
    ASSERT_EQ(late.size(), 4u);
    EXPECT_EQ(late[0]["result"], -25200);
    EXPECT_EQ(late[1]["result"], -25200);
    EXPECT_EQ(late[2]["result"], 0);
    EXPECT_EQ(late[3]["result"], 0);
    // The restore log line reports the first retry, and appears once.
    EXPECT_EQ(count(logLines(out()), "接管预览退出: 恢复源窗口 frame=(80.0, 120.0, 700.0, 500.0) 成功（重试第1次）"), 1u);
}

TEST_F(PinScenario, ARegionDragCreatesAFocusMiniWindow)
{
    // Limited to the notes (whose whole-window mini window was closed first: a window
    // gets one mini window), although the video lay in front where the drag began.
    const json limited = state("focus-window.json");
    // Index 2 is the new focus panel, after the two whole-window panels.
    ASSERT_EQ(limited["panels"].size(), 3u);
    EXPECT_EQ(limited["panels"][2]["source"], 4242);
    const json focus = limited["panels"][2]["focus"];
    // The focus region is a fraction of the window's size: an offset of 120 px across the 700-wide
    // notes window gives 120 / 700.
    EXPECT_NEAR(focus[0].get<double>(), 120.0 / 700, 1e-9);
    EXPECT_NEAR(focus[1].get<double>(), 130.0 / 500, 1e-9);
    EXPECT_NEAR(focus[2].get<double>(), 300.0 / 700, 1e-9);
    EXPECT_NEAR(focus[3].get<double>(), 200.0 / 500, 1e-9);

    // Unlimited: the window under the press, the canvas.
    const json picked = state("focus-picked.json");
    ASSERT_EQ(picked["panels"].size(), 3u);
    EXPECT_EQ(picked["panels"][2]["source"], 6001);
    // Here the vertical offset is divided by the canvas height of 800.
    EXPECT_NEAR(picked["panels"][2]["focus"][1].get<double>(), 510.0 / 800, 1e-9);

    const auto lines = logLines(out());
    // Each of the two region drags pauses and later resumes hover triggering once.
    EXPECT_EQ(count(lines, "悬停触发: 暂停（框选中）"), 2u);
    EXPECT_EQ(count(lines, "悬停触发: 恢复"), 2u);
    // The first drag is limited to window 4242 and does not wait for a release; the second is
    // unlimited and does.
    EXPECT_EQ(count(lines, "框选: 开始 受限窗口=4242 需先松开=false 左键=false 右键=false 屏=1 主屏高=982"), 1u);
    EXPECT_EQ(count(lines, "框选: 开始 受限窗口=无 需先松开=true 左键=false 右键=false 屏=1 主屏高=982"), 1u);
    // The unlimited drag picks the canvas at its press point, and the log line fixes the frame it
    // reports.
    EXPECT_EQ(count(lines, "框选: 起手选定窗口 id=6001 owner=Studio frame=(60.0, 32.0, 1100.0, 800.0)"), 1u);
}

// A small world for runs of their own: one window and its mini window, tiled; the
// first-run guide done with.
std::string oneWindowScenario(const std::string& settings, const std::string& permissions, const std::string& steps)
{
    // Whatever settings the caller passes, onboardingCompleted is forced true on top of them.
    json withGuideDone = json::parse(settings);
    withGuideDone["onboardingCompleted"] = true;
    // steps must begin with a comma because it is spliced after the tileAllAction step, so an
    // appended step is always steps[2].
    return R"({"settings": )" + withGuideDone.dump() + R"(, "permissions": )" + permissions + R"(,
      "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "visibleFrame": [0, 25, 1512, 957]}],
      "apps": [{"pid": 501, "path": "/Applications/Editor.app",
                "windows": [{"id": 4242, "frame": [80, 120, 700, 500]}]}],
      "steps": [{"at": 0.5, "do": "command", "name": "mirrorWindow", "window": 4242},
                {"at": 1.0, "do": "command", "name": "tileAllAction"})" +
           steps + "]}";
}

// status stays -1 unless a run fills it in.
struct RunOutcome {
    int status = -1;
    std::string err;
    std::string out;
};

// The scenario goes to scratch/name.json and the output to scratch/name, so several runs can share
// one scratch folder without colliding.
RunOutcome runScenario(const TempDir& scratch, const std::string& name, const std::string& text)
{
    const std::string file = scratch.path() + "/" + name + ".json";
    writeFile(file, text);
    const std::string out = scratch.path() + "/" + name;
    // The executable runs with the scratch folder as its working directory.
    const auto outcome = runGlimra("--scenario " + file + " --out " + out, scratch.path());
    return {outcome.status, outcome.err, out};
}

// The pointer rests on the mini window's picture from 2.0; states at 2.3 and 2.7.
struct HoverRun {
    // previewVisible of the only panel at 2.3 and at 2.7.
    bool shownAt2_3 = false;
    bool shownAt2_7 = false;
    // A null json when no preview is on screen at 2.7.
    json preview;  // at 2.7
};

HoverRun hoverWith(const TempDir& scratch, const std::string& name, const std::string& settings)
{
    const RunOutcome run = runScenario(scratch, name, oneWindowScenario(settings, "{}", R"(,
        {"at": 2.0, "do": "pointer", "to": [1335, 170]},
        {"at": 2.3, "do": "state", "file": "early.json"},
        {"at": 2.7, "do": "state", "file": "late.json"})"));
    // A failed run is reported here but does not stop the caller, which still reads the dumps.
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    const json early = json::parse(readFile(run.out + "/early.json"));
    const json late = json::parse(readFile(run.out + "/late.json"));
    // panels[0] is the single mini window that oneWindowScenario creates.
    return {early["panels"][0]["previewVisible"].get<bool>(), late["panels"][0]["previewVisible"].get<bool>(),
            shownPreview(late)};
}

TEST(PreviewSettings, WrongTypesReadAsTheDefaultsAndAPresentNonBooleanAsTheStoresBoolean)
{
    TempDir scratch;
    const HoverRun defaults = hoverWith(scratch, "defaults", "{}");
    EXPECT_FALSE(defaults.shownAt2_3);
    EXPECT_TRUE(defaults.shownAt2_7);
    ASSERT_NE(defaults.preview, nullptr);

    // Strings are not numbers: the delay stays 0.5 s and the scale 3.
    const HoverRun wrong = hoverWith(scratch, "wrong", R"({"hoverPreviewDelay": "0.1", "hoverPreviewScale": "1"})");
    EXPECT_FALSE(wrong.shownAt2_3);
    EXPECT_TRUE(wrong.shownAt2_7);
    // String values fall back to the defaults, so the preview frame must match the default run
    // exactly.
    EXPECT_EQ(wrong.preview, defaults.preview);

    // The same values as numbers are read.
    const HoverRun numbers = hoverWith(scratch, "numbers", R"({"hoverPreviewDelay": 0.1, "hoverPreviewScale": 1})");
    // A 0.1 s delay read as a number shows the preview before the 2.3 dump.
    EXPECT_TRUE(numbers.shownAt2_3);
    ASSERT_NE(numbers.preview, nullptr);
    // A scale of 1 gives a narrower preview than the default scale of 3.
    EXPECT_LT(numbers.preview["frame"][2].get<double>(), defaults.preview["frame"][2].get<double>());

    // Present, a string "no" is false (absent would be true); "yes" and 2 are true.
    const HoverRun no = hoverWith(scratch, "no", R"({"hoverPreviewEnabled": "no"})");
    EXPECT_FALSE(no.shownAt2_7);
    EXPECT_EQ(no.preview, nullptr);
    const auto lines = logLines(scratch.path() + "/no");
    // The log line shows hover scheduling skipped with enabled=false, once.
    EXPECT_EQ(count(lines, "schedulePreviewShow 跳过: enabled=false timer=false visible=false pinned=false"), 1u);
    // Any present non-boolean other than a string read as false counts as enabled.
    EXPECT_TRUE(hoverWith(scratch, "yes", R"({"hoverPreviewEnabled": "yes"})").shownAt2_7);
    EXPECT_TRUE(hoverWith(scratch, "two", R"({"hoverPreviewEnabled": 2})").shownAt2_7);
}

TEST(FocusCreate, WithoutScreenRecordingNothingStarts)
{
    TempDir scratch;
    // Closing the guide by title at 1.5 clears the way for the focus command at 2.0.
    const RunOutcome run = runScenario(scratch, "denied", oneWindowScenario("{}", R"({"screenRecording": false})", R"(,
        {"at": 1.5, "do": "window.close", "title": "欢迎使用 Glimra"},
        {"at": 2.0, "do": "command", "name": "beginFocusCreate", "window": 4242},
        {"at": 2.5, "do": "drag", "from": [200, 250], "to": [500, 450]},
        {"at": 3.5, "do": "state", "file": "after.json"})"));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = logLines(run.out);
    // The permission alert instead, answered and journaled.
    const auto alerts = testsupport::journal(run.out);
    // Exactly one alert with that message must be in the journal.
    EXPECT_EQ(std::count_if(
                  alerts.begin(), alerts.end(),
                  [](const json& entry) { return entry["do"] == "alert" && entry["message"] == "需要屏幕录制权限"; }),
              1);
    // Nothing is logged with the region-drag prefix, so the drag at 2.5 never began a selection.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("框选"); }), 0);
    EXPECT_EQ(count(lines, "悬停触发: 暂停（框选中）"), 0u);
    const json after = json::parse(readFile(run.out + "/after.json"));
    // No window in the final dump may sit at layer 1000.
    for (const auto& w : after["windows"]) EXPECT_NE(w["layer"], 1000) << w;
    // The guide came up at launch, as without the permission it does, and closed by its title.
    EXPECT_EQ(after["guide"], nullptr);
}

TEST(FocusCreate, AWindowTheCatalogDoesNotOfferStartsNothing)
{
    TempDir scratch;
    // Window 9999 is not among the world's windows, so the command finds nothing to act on.
    const RunOutcome run = runScenario(scratch, "unknown", oneWindowScenario("{}", "{}", R"(,
        {"at": 2.0, "do": "command", "name": "beginFocusCreate", "window": 9999})"));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = logLines(run.out);
    // The refusal is logged once, and hover triggering is never paused.
    EXPECT_EQ(count(lines, "beginFocusCreate: window not in the catalog id=9999"), 1u);
    EXPECT_EQ(count(lines, "悬停触发: 暂停（框选中）"), 0u);
}

// Quitting while the source window is taken over puts it back first; when the
// application refuses, the quit waits out every retry.
TEST(QuitWhilePinned, TheWindowGoesBackBeforeTheApplicationEnds)
{
    TempDir scratch;
    // Pins the mini window by clicking its picture at 2.0, dumps at 3.0, splices in the optional
    // extra step, then quits at 3.5; returns the final dump and the log lines.
    const auto quitPinned = [&](const std::string& name, const std::string& behaviourStep) {
        const RunOutcome run = runScenario(scratch, name, oneWindowScenario("{}", "{}", R"(,
            {"at": 2.0, "do": "click", "point": [1335, 170]},
            {"at": 3.0, "do": "state", "file": "pinned.json"})" + behaviourStep + R"(,
            {"at": 3.5, "do": "quit"})"));
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        // Confirms the window really was taken over before the quit, so the checks below test the
        // quit's restore.
        EXPECT_TRUE(json::parse(readFile(run.out + "/pinned.json"))["panels"][0]["takeover"].get<bool>()) << name;
        return std::pair(json::parse(readFile(run.out + "/state.json")), logLines(run.out));
    };

    const auto [back, backLines] = quitPinned("back", "");
    EXPECT_EQ(endWindowOf(back, 4242)["frame"], notesFrame);
    // A successful restore lets the quit finish before 4.0.
    EXPECT_LT(back["time"].get<double>(), 4.0);
    EXPECT_EQ(count(backLines, "接管预览退出: 恢复源窗口 frame=(80.0, 120.0, 700.0, 500.0) 成功"), 1u);

    const auto [refused, refusedLines] =
        quitPinned("refused", R"(, {"at": 3.2, "do": "app.behavior", "pid": 501, "behavior": {"refuseMoves": -25200}})");
    // Six tries 0.3 s apart, the last one at 5.0.
    EXPECT_GE(refused["time"].get<double>(), 5.0);
    EXPECT_EQ(count(refusedLines, "接管预览退出: 恢复彻底失败 frame=(80.0, 120.0, 700.0, 500.0) pid=501"), 1u);
}

TEST(BehaviorSteps, UnknownKnobsMissingFieldsAndUnknownApplicationsAreRefusedBeforeTheRun)
{
    TempDir scratch;
    // Appends one step to the one-window world and returns the run's status and standard error.
    const auto refusal = [&](const std::string& step) {
        const RunOutcome run = runScenario(scratch, "bad", oneWindowScenario("{}", "{}", ", " + step));
        return std::pair(run.status, run.err);
    };
    // A refused scenario exits with status 2 and prints exactly one line naming the faulty field.
    const auto refused = [](const std::string& line) { return std::pair(2, line + "\n"); };
    // The appended step is steps[2] because oneWindowScenario already holds two steps.
    EXPECT_EQ(refusal(R"({"at": 2, "do": "app.behavior", "pid": 501, "behavior": {"refuseMove": -25200}})"),
              refused("steps[2].behavior.refuseMove: unknown key"));
    EXPECT_EQ(refusal(R"({"at": 2, "do": "app.behavior", "behavior": {}})"), refused("steps[2].pid: required"));
    EXPECT_EQ(refusal(R"({"at": 2, "do": "app.behavior", "pid": 501})"), refused("steps[2].behavior: required"));
    EXPECT_EQ(refusal(R"({"at": 2, "do": "app.behavior", "pid": 777, "behavior": {}})"),
              refused("steps[2].pid: no application 777"));
    EXPECT_EQ(refusal(R"({"at": 2, "do": "app.behavior", "pid": 501, "behavior": {"refuseMoves": 0}})"),
              refused("steps[2].behavior.refuseMoves: expected an error code, not 0"));
    EXPECT_EQ(refusal(R"({"at": 2, "do": "app.behavior", "pid": 501, "behavior": {"minSize": [10]}})"),
              refused("steps[2].behavior.minSize: expected 2 numbers"));
    EXPECT_EQ(refusal(R"({"at": 2, "do": "app.behavior", "pid": 501, "behavior": {}, "id": 4242})"),
              refused("steps[2].id: unknown key"));
    EXPECT_EQ(refusal(R"({"at": 2, "do": "command", "name": "beginFocusCreate", "region": [0, 0, 1, 1]})"),
              refused("steps[2].region: not taken by the command \"beginFocusCreate\""));
    // Every refusal used the output folder "bad", and none of them created it.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/bad"));
}

}  // namespace
