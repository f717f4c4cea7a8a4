// The status label's hints and the frozen banner.
#include "foundation/L10n.h"
#include "panels/views/FittedText.h"
#include "panels/views/FrozenBanner.h"
#include "panels/views/PanelContentView.h"
#include "panels/views/PanelFonts.h"
#include "panels/pin/HoverPreview.h"
#include "panels/PipPanel.h"
#include "panels/rules/StatusLabelMetrics.h"
#include "panels/views/ViewAlpha.h"
#include "platform/ui/Coordinates.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>

#include <cmath>
#include <limits>

namespace views {

namespace {

// Fade length for the frozen banner, in the unit fadeViewAlpha takes; the same value serves fading
// in and fading out.
constexpr double bannerFadeDuration = 0.2;

// The fitted hint keeps at most this many lines and never shrinks below this pixel size; text that
// still does not fit after both limits is cut.
constexpr int labelLines = 4;
constexpr int labelMinPixelSize = 9;

QFont labelFont() { return systemFont(12, QFont::Medium); }

// Built once, on first use, from the label font. A word-wrapped measure inside a box far taller
// than any hint means the height is limited only by the width.
const panels::TextMetrics& labelMetrics()
{
    static const panels::TextMetrics metrics = [] {
        const QFontMetricsF font(labelFont());
        panels::TextMetrics m;
        m.lineHeight = std::ceil(font.ascent() + font.descent() + font.leading());
        // The lambda holds its own copy of the font metrics, so it stays valid after the
        // initializer returns.
        m.measureHeight = [font](const std::string& text, double maxWidth) {
            return font
                .boundingRect(QRectF(0, 0, maxWidth, std::numeric_limits<double>::max() / 4), Qt::TextWordWrap,
                              QString::fromStdString(text))
                .height();
        };
        return m;
    }();
    return metrics;
}

}  // namespace

double PanelContentView::statusLabelHeight(const std::string& text, double width)
{
    // Uses the same metrics as layoutStatusLabel, so a height computed here matches the label's
    // laid-out frame.
    return panels::statusLabelHeight(text, width, labelMetrics());
}

void PanelContentView::layoutStatusLabel()
{
    // With no hint the text is empty, and the frame is computed for empty text.
    const std::string text = hint_ ? hint_->translated() : std::string();
    const QString shown = QString::fromStdString(text);
    core::Rect frame = panels::statusLabelFrame({1.0 * width(), 1.0 * height()}, text, labelMetrics());
    // Wrapped as the label's height was measured; a hint that takes more lines, or has a
    // word wider than a line, is shrunk and then cut, never clipped at its edges.
    const FittedText fitted = fitText(shown, labelFont(), frame.width() - 20, labelLines, labelMinPixelSize);
    statusLabel_->setFont(fitted.font);
    statusLabel_->setText(fitted.plain ? shown : fitted.lines.join(QLatin1Char('\n')));
    if (!fitted.plain) {
        const double height = fitted.lines.size() > 1 ? std::ceil(fitted.size.height()) + 10 : frame.height();
        frame = {frame.minX(), frame.maxY() - height, frame.width(), height};
    }
    statusLabel_->setGeometry(ui::roundedRect(frame));
}

void PanelContentView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The hint is stored untranslated, so a language change re-lays the label out in the new
    // language.
    if (event->type() == QEvent::LanguageChange) layoutStatusLabel();
}

void PanelContentView::showHint(const L10n::Text& text, panels::HintKind kind)
{
    hint_ = text;
    layoutStatusLabel();
    hints_.show(kind);
    fadeViewAlpha(*statusLabel_, 1, panels::HintTracker::fadeInDuration);
}

void PanelContentView::showFullscreenHint(const L10n::Text& text)
{
    // The flag is never cleared here, so a second call does nothing for the rest of this view's
    // life.
    if (fullscreenHintShown_) return;
    fullscreenHintShown_ = true;
    showHint(text);
}

void PanelContentView::showTransientHint(const L10n::Text& text, double hideAfter)
{
    // The token is taken before the text changes. The delayed fade runs only if the view still
    // exists and the tracker reports this token as due.
    const panels::HintTracker::Token token = hints_.showTimed();
    hint_ = text;
    layoutStatusLabel();
    fadeViewAlpha(*statusLabel_, 1, panels::HintTracker::fadeInDuration);
    dispatch::main().asyncAfter(hideAfter, [self = QPointer<PanelContentView>(this), token] {
        if (self && self->hints_.timedHintDue(token)) self->fadeOutStatusLabel(panels::HintTracker::timedFadeDuration);
    });
}

void PanelContentView::hideFreezeHint()
{
    if (hints_.hideFreezeHint()) fadeOutStatusLabel(panels::HintTracker::withdrawFadeDuration);
}

void PanelContentView::withdrawClosingHint()
{
    if (hints_.withdrawClosingHint()) fadeOutStatusLabel(panels::HintTracker::withdrawFadeDuration);
}

void PanelContentView::fadeOutStatusLabel(double duration) { fadeViewAlpha(*statusLabel_, 0, duration); }

void PanelContentView::setFrozenBanner(bool on)
{
    frozenOn_ = on;
    // The banner's target, not its alpha in mid-fade, tells whether it shows.
    const bool shown = isFading(*frozenBanner_) ? bannerTarget_ : viewAlpha(*frozenBanner_) > 0.5;
    if (on == shown) return;
    bannerTarget_ = on;
    fadeViewAlpha(*frozenBanner_, on ? 1 : 0, bannerFadeDuration);
    // panel_ is a QPointer, so it is null once the panel is gone, and then only the banner
    // changes.
    if (panel_) panel_->hoverPreview->setFrozen(on);
}

}  // namespace views
