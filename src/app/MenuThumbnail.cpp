/*
 * Makes and keeps small rounded pictures of windows for the menu, 44 points tall and drawn at
 * twice that in pixels. A warm pass first drops cache entries whose window is no longer listed or
 * no longer alive. It then lets app::chooseWarmWindows pick windows by the rotating cursor and
 * each entry's stored time, and captures them one after another, storing each result with its time
 * and window reference. capture asks for a screenshot, falls back to the window server's own
 * image, shapes it and answers on the main queue. A self-test writes up to six captures as PNG
 * files into a checked directory, and debugShot saves a crop of the main display.
 */
#include "app/MenuThumbnail.h"

#include "app/MenuDisplayImage.h"
#include "app/MenuWarmPlan.h"
#include "foundation/Diag.h"
#include "platform/defaults/Defaults.h"
#include "platform/desktop/Desktop.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/PixelImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace MenuThumbnail {
namespace {

constexpr int pointHeight = 44;
// Twice pointHeight; shape sets a device pixel ratio of 2, so an image's device-independent height
// is pointHeight.
constexpr int pixelHeight = 88;

struct Entry {
    QImage image;
    double at = 0;  // dispatch::now() when stored
    // Kept so that ofLivingWindow can tell whether the window holding this number now is still the
    // one captured.
    desktop::WindowRef window;
};

// A window made later with the number is another window: the entry is not its picture.
bool ofLivingWindow(const Entry& entry)
{
    return entry.window == desktop::windowServer().windowRef(entry.window.number);
}

// Main thread only.
struct State {
    std::map<desktop::WindowID, Entry> cache;
    // Windows with a capture in flight from a warm pass: warm inserts each chosen ID before
    // capturing, and every completion erases it, success or not. The set is handed to
    // chooseWarmWindows.
    std::set<desktop::WindowID> capturing;
    // Time of the last warm pass that got past the throttle, whether or not it chose anything;
    // empty until the first.
    std::optional<double> lastWarm;
    // Handed to chooseWarmWindows and replaced by its nextCursor only when it chooses at least one
    // window.
    std::size_t cursor = 0;
};

State& state()
{
    static State s;
    return s;
}

// Guards every read and write of the path through directory() and setDirectory().
std::mutex directoryMutex;
std::string& directoryPath()
{
    static std::string path = "/tmp/glimra-menu-thumbs";
    return path;
}

// The picture drawn into the rounded, grey-edged thumbnail canvas.
std::optional<QImage> shape(const desktop::PixelBuffer& picture, int pixelWidth)
{
    // An empty buffer yields no picture, and capture then reports failure.
    if (picture.width < 1 || picture.height < 1) return std::nullopt;
    const QImage source = ui::pixelImage(picture, QImage::Format_ARGB32);
    QImage canvas(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // One pixel is left on every side so that the one-pixel border drawn along the path stays
        // inside the canvas.
        const QRectF inner = QRectF(canvas.rect()).adjusted(1, 1, -1, -1);
        // Eight percent of the shorter inner side, at least 3. For a 156×88 canvas the inner rect
        // is 154×86, so the radius is 0.08 × 86 = 6.88.
        const double radius = std::max(3.0, 0.08 * std::min(inner.width(), inner.height()));
        QPainterPath path;
        path.addRoundedRect(inner, radius, radius);
        painter.setClipPath(path);
        // The source is stretched to the whole canvas, whatever its own size; the clip cuts off
        // the corners.
        painter.drawImage(QRectF(canvas.rect()), source);
        painter.setClipping(false);
        painter.setPen(QPen(QColor::fromRgbF(0.5, 0.5, 0.5, 0.35), 1));
        painter.drawPath(path);
    }
    canvas.setDevicePixelRatio(2);
    return canvas;
}

void captureInTurn(std::shared_ptr<std::vector<desktop::ShareableWindow>> chosen, std::size_t index, int successes)
{
    // Every chosen window has been tried, so the pass ends with a summary log.
    if (index == chosen->size()) {
        Diag::log("菜单缩略图预热: 抓取 " + std::to_string(chosen->size()) + " 个，成功 " + std::to_string(successes) +
                  " 个，缓存 " + std::to_string(state().cache.size()) + " 个");
        return;
    }
    const auto id = (*chosen)[index].windowID;
    // The next capture starts only inside this one's completion, so a warm pass runs one capture
    // at a time. The shared vector stays alive through the copies held by these lambdas.
    capture((*chosen)[index], [chosen, index, successes, id](std::optional<QImage> image) {
        state().capturing.erase(id);
        int done = successes;
        if (image) {
            // A failed capture leaves any older entry for the window in place; a success replaces
            // it.
            state().cache[id] = Entry{*image, dispatch::now(), (*chosen)[index].ref()};
            ++done;
        }
        captureInTurn(chosen, index + 1, done);
    });
}

// Letters and digits stay; every other character becomes "_".
std::string fileSafe(const std::string& name)
{
    QString safe;
    // Works per code point, so a letter outside ASCII is kept whole, while spaces and punctuation
    // each become one underscore.
    for (const char32_t c : QString::fromStdString(name).toUcs4())
        safe += QChar::isLetterOrNumber(c) ? QString::fromUcs4(&c, 1) : QStringLiteral("_");
    return safe.toStdString();
}

// Pads to two digits only: 3 gives "03" and 12 gives "12"; 100 gives "100".
std::string twoDigits(std::size_t i) { return (i < 10 ? "0" : "") + std::to_string(i); }

struct SelfTestRun {
    std::vector<desktop::ShareableWindow> tried;
    std::string directory;
    std::function<void(int)> done;
    // Counts PNG files actually saved; done receives 0 if any were written and 1 otherwise.
    int written = 0;
};

void selfTestStep(std::shared_ptr<SelfTestRun> run, std::size_t i)
{
    if (i == run->tried.size()) {
        Diag::log("缩略图自检: 结束");
        if (run->done) run->done(run->written > 0 ? 0 : 1);
        return;
    }
    const auto window = run->tried[i];
    capture(window, [run, i, window](std::optional<QImage> image) {
        if (image) {
            const std::string app = window.owningApplication ? window.owningApplication->applicationName : "app";
            // For the fourth window (index 3) owned by "my app" with window ID 412, the name is
            // "03_my_app_412.png"; a window without an owning application uses "app".
            const std::string name = twoDigits(i) + "_" + fileSafe(app) + "_" + std::to_string(window.windowID) + ".png";
            if (image->save(QString::fromStdString(run->directory + "/" + name), "PNG")) ++run->written;
            const QSizeF size = image->deviceIndependentSize();
            Diag::log("缩略图自检: 写出 " + name + " " + core::numberText(size.width()) + "x" +
                      core::numberText(size.height()) + "pt");
        } else {
            Diag::log("缩略图自检: #" + std::to_string(i) + " 失败 windowID=" + std::to_string(window.windowID) +
                      "（多半是没有屏幕录制权限）");
        }
        // Like captureInTurn, the next step runs only from the previous capture's completion, so
        // the files are written in list order.
        selfTestStep(run, i + 1);
    });
}

}  // namespace

std::optional<QImage> cached(desktop::WindowID window)
{
    const auto& cache = state().cache;
    const auto found = cache.find(window);
    // An entry whose window number now belongs to another window is treated as absent, though it
    // stays in the cache until the next warm pass.
    if (found == cache.end() || !ofLivingWindow(found->second)) return std::nullopt;
    return found->second.image;
}

std::size_t cacheCount() { return state().cache.size(); }

void clearCache() { state().cache.clear(); }

// Unlike clearCache, this also forgets the throttle time, the cursor and the in-flight set.
void reset() { state() = State{}; }

void warm(const std::vector<desktop::ShareableWindow>& windows, bool force)
{
    if (!enabled() || windows.empty()) return;
    auto& s = state();
    const double now = dispatch::now();
    // Passes closer together than app::warmPassInterval are skipped unless forced.
    if (!force && s.lastWarm && now - *s.lastWarm < app::warmPassInterval) return;
    s.lastWarm = now;

    std::vector<desktop::WindowID> ids;
    ids.reserve(windows.size());
    for (const auto& window : windows) ids.push_back(window.windowID);
    const std::set<desktop::WindowID> listed(ids.begin(), ids.end());
    // Pruning happens before choosing, so the choice never counts a stale entry's time as fresh.
    std::erase_if(s.cache,
                  [&](const auto& entry) { return !listed.count(entry.first) || !ofLivingWindow(entry.second); });

    const auto choice = app::chooseWarmWindows(
        ids, s.cursor, s.capturing,
        [&](desktop::WindowID id) {
            const auto found = s.cache.find(id);
            // Tells chooseWarmWindows when a window's picture was stored, or that it has none.
            return found == s.cache.end() ? std::nullopt : std::optional<double>(found->second.at);
        },
        now);
    if (choice.positions.empty()) return;
    s.cursor = choice.nextCursor;
    auto chosen = std::make_shared<std::vector<desktop::ShareableWindow>>();
    for (const auto position : choice.positions) {
        // positions index into ids, which were built in the same order as windows, so they also
        // index windows.
        chosen->push_back(windows[position]);
        s.capturing.insert(windows[position].windowID);
    }
    captureInTurn(chosen, 0, 0);
}

std::optional<int> thumbnailPointWidth(const core::Rect& frame)
{
    if (!(frame.width() > 0) || !(frame.height() > 0)) return std::nullopt;
    // Keeps the window's aspect ratio at a height of 44 points: a 1600×900 frame gives 1.778 × 44
    // = 78.2, so 78 points. The result is clamped to 26–88, so a 3:1 frame gives 88.
    const long width = std::lround(frame.width() / frame.height() * pointHeight);
    return static_cast<int>(std::clamp(width, 26L, 88L));
}

void capture(const desktop::ShareableWindow& window, std::function<void(std::optional<QImage>)> completion)
{
    const auto width = thumbnailPointWidth(window.frame);
    // A frame with no positive width or height fails, and the answer still comes asynchronously on
    // the main queue, as it does for a capture.
    if (!width) {
        dispatch::main().async([completion] { completion(std::nullopt); });
        return;
    }
    const int pixelWidth = 2 * *width;
    desktop::StreamConfiguration configuration;
    configuration.width = pixelWidth;
    configuration.height = pixelHeight;
    configuration.showsCursor = false;
    desktop::capture().screenshot(
        desktop::ContentFilter::desktopIndependentWindow(window), configuration,
        [completion, pixelWidth, id = window.windowID](desktop::PixelBufferRef picture,
                                                       std::optional<desktop::Error> error) {
            // A missing buffer or any error turns to the window server's image of the same window
            // at the best resolution.
            if (!picture || error) picture = desktop::windowServer().windowImage(id, desktop::ImageResolution::best);
            auto image = picture ? shape(*picture, pixelWidth) : std::nullopt;
            dispatch::main().async([completion, image = std::move(image)] { completion(image); });
        });
}

std::string directory()
{
    std::lock_guard lock(directoryMutex);
    return directoryPath();
}

void setDirectory(std::string path)
{
    std::lock_guard lock(directoryMutex);
    directoryPath() = std::move(path);
}

bool prepareDirectory(const std::string& path)
{
    // An existing path is accepted here and then checked below like a new one.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        Diag::log("缩略图目录: 无法创建 " + path + "（" + std::strerror(errno) + "）");
        return false;
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link is seen as one and refused even when it
    // points to a directory. The directory must also belong to the effective user.
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        Diag::log("缩略图目录: 拒绝使用 " + path + "（是符号链接、不是文件夹或不属于当前用户）");
        return false;
    }
    return true;
}

void selfTest(const std::vector<desktop::ShareableWindow>& windows, const std::string& directory,
              std::function<void(int status)> done)
{
    auto run = std::make_shared<SelfTestRun>();
    // Only the first six windows are tried; the log below still reports how many were offered.
    run->tried.assign(windows.begin(), windows.begin() + static_cast<long>(std::min<std::size_t>(6, windows.size())));
    run->directory = directory;
    run->done = std::move(done);
    if (!prepareDirectory(directory)) {
        // A directory that cannot be used ends the test with status 1 before any capture.
        if (run->done) run->done(1);
        return;
    }
    Diag::log("缩略图自检: 候选 " + std::to_string(windows.size()) + " 个，试抓 " + std::to_string(run->tried.size()) +
              " 个");
    selfTestStep(run, 0);
}

bool debugShot(const std::string& path)
{
    auto image = app::mainDisplayImage();
    if (!image) {
        Diag::log("菜单截图: 抓屏失败（无屏幕录制权限？）");
        return false;
    }
    const int width = std::min(image->width(), 1800);
    const int height = std::min(image->height(), 1500);
    // Keeps the rightmost 1800 columns and the top 1500 rows. For a 2560×1600 image the crop
    // starts at x = 760 and is 1800×1500; a smaller image is taken whole.
    QImage crop = image->copy(std::max(0, image->width() - 1800), 0, width, height);
    if (crop.isNull()) crop = *image;
    const auto slash = path.rfind('/');
    // The parent directory goes through the same checks only when the path has a slash after its
    // first character; a bare file name or one directly under "/" skips them.
    if (slash != std::string::npos && slash > 0 && !prepareDirectory(path.substr(0, slash))) return false;
    if (!crop.save(QString::fromStdString(path), "PNG")) return false;
    Diag::log("菜单截图: 写出 " + path + " " + std::to_string(crop.width()) + "x" + std::to_string(crop.height()) +
              "px");
    return true;
}

}  // namespace MenuThumbnail
