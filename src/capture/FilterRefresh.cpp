// Keeping a running stream current without rebuilding it: a fresh snapshot of the
// source, and a new filter and configuration after a size change or a move, verified
// by counting frames. A failed or unverified change falls back to a rebuild.
#include "capture/NumberText.h"
#include "capture/OcclusionProbe.h"
#include "capture/StreamMirror.h"
#include "foundation/Diag.h"
#include "platform/desktop/Desktop.h"

namespace {

constexpr double sizeRefreshCheckDelay = 0.6;
constexpr double moveDebounce = 0.3;

}  // namespace

// Asks for current shareable content and applies it on the mirror through its reference. done
// receives the mirror and whether the target was found and taken.
void StreamMirror::refreshTarget(std::function<void(StreamMirror&, bool)> done)
{
    const Ref self = ref();
    desktop::capture().shareableContent(false, false,
                                        [self, done = std::move(done)](std::optional<desktop::ShareableContent> content,
                                                                       std::optional<desktop::Error> error) {
                                            self.post([content = std::move(content), error, done](StreamMirror& mirror) {
                                                const bool found = mirror.applyRefreshedTarget(content, error);
                                                done(mirror, found);
                                            });
                                        });
}

bool StreamMirror::applyRefreshedTarget(const std::optional<desktop::ShareableContent>& content,
                                        const std::optional<desktop::Error>& error)
{
    // Any error or missing content keeps the old target and snapshot and returns false.
    if (error || !content) {
        Diag::log("刷新 filter 几何失败: " + (error ? error->localizedDescription : std::string()) + "（沿用旧快照）");
        return false;
    }
    const desktop::ShareableWindow* found = nullptr;
    for (const auto& window : content->windows) {
        // Matched by window reference, not only by number, so a window that now has the target's
        // old number is not taken.
        if (window.ref() == target_.ref()) {
            found = &window;
            break;
        }
    }
    if (!found) {
        Diag::log("刷新 filter 几何: 枚举里没有 windowID=" + std::to_string(target_.windowID) +
                  "（已关闭/不可共享），沿用旧快照");
        return false;
    }
    // Saved before setTarget replaces the target, so the log can compare the old frame with the
    // new one.
    const core::Rect oldFrame = target_.frame;
    setTarget(*found);
    lastShareableContent_ = content;

    const core::Rect& frame = target_.frame;
    // The source display is the one under the new frame's centre. If no display lies there, the
    // previous source display stays; if the display is not in the content, it becomes empty.
    if (const auto displayID = desktop::displays().displayAt({frame.midX(), frame.midY()})) {
        sourceDisplay_.reset();
        for (const auto& display : content->displays) {
            if (display.displayID == *displayID) {
                sourceDisplay_ = display;
                break;
            }
        }
    }
    const std::string filterRect =
        OcclusionProbe::rectDesc(desktop::ContentFilter::desktopIndependentWindow(target_).contentRect());
    if (oldFrame != frame) {
        Diag::log("刷新 filter 几何: 旧快照 " + OcclusionProbe::rectDesc(oldFrame) + " → 新 " +
                  OcclusionProbe::rectDesc(frame) + "，新 filter.contentRect=" + filterRect);
    } else {
        Diag::log("刷新 filter 几何: 快照未变 " + OcclusionProbe::rectDesc(frame) +
                  "，新 filter.contentRect=" + filterRect);
    }
    return true;
}

void StreamMirror::swapFilterAndConfiguration(
    const StreamRef& stream, const desktop::ContentFilter& filter, const desktop::StreamConfiguration& configuration,
    bool sendConfiguration,
    std::function<void(StreamMirror&, std::optional<desktop::Error>, std::optional<desktop::Error>)> done)
{
    const Ref self = ref();
    stream->updateContentFilter(filter, [self, stream, kind = filter.kind, configuration, sendConfiguration,
                                         done](std::optional<desktop::Error> filterError) {
        self.post([stream, kind, configuration, sendConfiguration, done, filterError](StreamMirror& mirror) {
            // The stream kind follows the new filter only when the filter took and the stream is
            // still the mirror's current one.
            if (!filterError && mirror.stream_ == stream) mirror.streamKind_ = kind;
            // The configuration is sent only after the filter succeeded, so done gets a filter
            // error or a configuration error, never both.
            if (filterError || !sendConfiguration) {
                done(mirror, filterError, std::nullopt);
                return;
            }
            // A fresh reference is taken for the configuration callback, which posts back to the
            // mirror the same way.
            const Ref again = mirror.ref();
            stream->updateConfiguration(configuration, [again, done](std::optional<desktop::Error> configurationError) {
                again.post([done, configurationError](StreamMirror& mirror) {
                    done(mirror, std::nullopt, configurationError);
                });
            });
        });
    });
}

void StreamMirror::verifyFramesAfter(double seconds, const StreamRef& stream, Step onSilence, Step onFlowing)
{
    ref().postAfter(seconds,
                    [stream, onSilence = std::move(onSilence), onFlowing = std::move(onFlowing)](StreamMirror& mirror) {
                        // After a rebuild the check has nothing to say.
                        if (mirror.stream_ != stream) return;
                        // No frame since framesDeliveredAtSwitch_ counts as silence; onFlowing is
                        // optional and may be empty.
                        if (mirror.framesDelivered() == mirror.framesDeliveredAtSwitch_) {
                            onSilence(mirror);
                        } else if (onFlowing) {
                            onFlowing(mirror);
                        }
                    });
}

void StreamMirror::refreshFilterAndConfig(core::Size size)
{
    if (!stream_) return;
    // The count is taken before any update, so a frame counted later arrived after the switch
    // began.
    framesDeliveredAtSwitch_ = framesDelivered();
    const StreamRef stream = stream_;
    // Width and height are read now, so the configuration uses the size this call was made for
    // even if the current width changes meanwhile.
    const int pixelWidth = currentPixelW_;
    const int pixelHeight = derivedHeight(pixelWidth);
    refreshTarget([stream, size, pixelWidth, pixelHeight](StreamMirror& mirror, bool) {
        // A stream rebuilt or stopped while the content was fetched drops this refresh.
        if (mirror.stream_ != stream) return;
        desktop::StreamConfiguration configuration = mirror.makeConfiguration(pixelWidth, pixelHeight);
        const desktop::ContentFilter filter = mirror.makeFilter(configuration);
        mirror.swapFilterAndConfiguration(
            stream, filter, configuration, true,
            [stream, size](StreamMirror& mirror, std::optional<desktop::Error> filterError,
                           std::optional<desktop::Error> configurationError) {
                // A failed filter goes to a rebuild, but only if the stream it was sent to is
                // still the current one.
                if (filterError) {
                    Diag::log("updateContentFilter 失败: " + filterError->localizedDescription + " → 改走重建流");
                    if (mirror.stream_ == stream) mirror.restartStream("updateContentFilter 失败");
                    return;
                }
                // A configuration error is only logged; the frame check below still decides
                // whether to rebuild.
                if (configurationError)
                    Diag::log("updateConfiguration 失败: " + configurationError->localizedDescription);
                Diag::log("换 filter+config: 源区域 → " + capture::wholeSizeText(size.width, size.height) +
                          "，0.6s 内验证帧流");
                // Silence for 0.6 seconds after the swap leads to a rebuild; flowing frames are
                // only logged.
                mirror.verifyFramesAfter(
                    sizeRefreshCheckDelay, stream,
                    [](StreamMirror& mirror) {
                        Diag::log("换 filter+config: 0.6s 无新帧 → 回退重建路径");
                        mirror.restartStream("updateContentFilter 后无新帧");
                    },
                    [](StreamMirror&) { Diag::log("换 filter+config: 帧流正常 ✓"); });
            });
    });
}

void StreamMirror::scheduleFilterRefreshForMove()
{
    // A move reported while one is pending is absorbed: it reads the newest snapshot.
    if (!stream_ || pausedWanted_ || !pendingMoveWork_.isEmpty()) return;
    // Cleared first so that a move reported from here on can schedule the next refresh.
    pendingMoveWork_ = ref().postAfter(moveDebounce, [](StreamMirror& mirror) {
        mirror.pendingMoveWork_ = {};
        if (!mirror.stream_) return;
        const StreamRef stream = mirror.stream_;
        mirror.refreshTarget([stream](StreamMirror& mirror, bool) {
            if (mirror.stream_ != stream) return;
            // A move keeps the current pixel size; only the geometry of the filter changes.
            desktop::StreamConfiguration configuration =
                mirror.makeConfiguration(mirror.currentPixelW_, mirror.currentPixelH_);
            const desktop::ContentFilter filter = mirror.makeFilter(configuration);
            // Only the display modes crop, so only they need the new configuration.
            const bool cropped = configuration.sourceRect && *configuration.sourceRect != core::Rect();
            mirror.swapFilterAndConfiguration(
                stream, filter, configuration, cropped,
                [stream, filter, configuration, cropped](StreamMirror& mirror, std::optional<desktop::Error> filterError,
                                                         std::optional<desktop::Error> configurationError) {
                    // Either error leads to a rebuild, if the stream is still current; otherwise a
                    // line with the new content rect is logged.
                    if (const auto& error = filterError ? filterError : configurationError) {
                        Diag::log("仅位移: updateContentFilter 失败 " + error->localizedDescription + " → 重建流");
                        if (mirror.stream_ == stream) mirror.restartStream("仅位移换 filter 失败");
                        return;
                    }
                    std::string line =
                        "仅位移: filter 已跟到新位置 contentRect=" + OcclusionProbe::rectDesc(filter.contentRect());
                    if (cropped) line += " 裁=" + OcclusionProbe::rectDesc(*configuration.sourceRect);
                    Diag::log(line);
                });
        });
    });
}

std::string StreamMirror::formatFlags(const desktop::WindowInfo& info)
{
    const std::string alpha = info.alpha ? capture::twoDecimalsText(*info.alpha) : "?";
    // Absent layer, on-screen state or sharing state each show as -1, and an absent alpha as "?";
    // on-screen shows 1 or 0 when known.
    return "层=" + std::to_string(info.layer.value_or(-1)) + " α=" + alpha +
           " 在屏=" + std::to_string(info.isOnscreen ? (*info.isOnscreen ? 1 : 0) : -1) +
           " 共享=" + std::to_string(info.sharingState.value_or(-1));
}
