/*
 * Draws the frozen-picture banner: a translated message in a translucent dark rounded pill,
 * centred above the parent's bottom edge. layoutInParent picks the text for the current cause,
 * measures it in the banner font and either keeps one line or asks fitText for wrapped, possibly
 * smaller text; paintEvent then draws whichever form was chosen. Layout reruns on a cause change,
 * a language change, and when the parent lays out its subviews.
 */
#include "panels/views/FrozenBanner.h"

#include "foundation/L10n.h"
#include "panels/views/PanelFonts.h"
#include "platform/ui/Coordinates.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace views {

namespace {

constexpr double padding = 12;
constexpr double sideMargin = 10;
constexpr double singleLineHeight = 22;
constexpr int maxLines = 4;
constexpr int minPixelSize = 8;

QFont bannerFont() { return views::systemFont(11, QFont::Medium); }

QSizeF measure(const QString& text) { return QFontMetricsF(bannerFont()).size(Qt::TextSingleLine, text); }

QString translated(FrozenBanner::Cause cause)
{
    // The Chinese source text is the lookup key for L10n::t, so sourceText and the translations
    // must keep the same strings.
    return QString::fromStdString(L10n::t(FrozenBanner::sourceText(cause)));
}

}  // namespace

FrozenBanner::FrozenBanner(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

const char* FrozenBanner::sourceText(Cause cause)
{
    switch (cause) {
    case Cause::otherWorkspace: return "窗口在其他桌面导致画面定格";
    case Cause::hidden: return "窗口被隐藏导致画面定格";
    // minimised falls through to the text after the switch, which an out-of-range cause gets too.
    case Cause::minimised: break;
    }
    return "最小化应用导致画面定格";
}

void FrozenBanner::setCause(Cause cause)
{
    // An unchanged cause neither relays out nor repaints.
    if (cause == cause_) return;
    cause_ = cause;
    layoutInParent();
    update();
}

void FrozenBanner::layoutInParent()
{
    // Translated before the parent check, so text() is current even without a parent.
    laidText_ = translated(cause_);
    const QWidget* parent = parentWidget();
    if (!parent) return;
    const double w = parent->width();
    const double h = parent->height();
    double bannerWidth = measure(laidText_).width() + 2 * padding;
    double bannerHeight = singleLineHeight;
    // One line when the pill fits within the parent minus sideMargin on each side: a parent 200
    // wide and text 150 wide give 174 ≤ 180, one line; text 160 wide gives 184, fitted into 200 −
    // 44 = 156.
    if (bannerWidth <= w - 2 * sideMargin) {
        fitted_.reset();
    } else {
        fitted_ = fitText(laidText_, bannerFont(), std::max(w - 2 * (sideMargin + padding), 1.0), maxLines, minPixelSize);
        bannerWidth = std::ceil(fitted_->size.width()) + 2 * padding;
        // At least one line high, otherwise the fitted height plus 8.
        bannerHeight = std::max(singleLineHeight, std::ceil(fitted_->size.height()) + 8);
    }
    // Bottom sits 8 above the parent's bottom edge; y grows downwards in widget coordinates.
    setGeometry(ui::roundedRect({(w - bannerWidth) / 2, h - 8 - bannerHeight, bannerWidth, bannerHeight}));
}

void FrozenBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) layoutInParent();
}

void FrozenBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(pill, QColor::fromRgbF(0, 0, 0, 0.55));
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.95));

    if (fitted_) {
        painter.setFont(fitted_->font);
        // Fitted height is shared evenly among the lines, and the block is centred vertically in
        // the pill.
        const double lineHeight = fitted_->size.height() / fitted_->lines.size();
        double y = (height() - fitted_->size.height()) / 2;
        for (const QString& line : fitted_->lines) {
            painter.drawText(QRectF(0, y, width(), lineHeight), Qt::AlignCenter, line);
            y += lineHeight;
        }
        return;
    }
    const QSizeF size = measure(laidText_);
    painter.setFont(bannerFont());
    painter.drawText(QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()),
                     Qt::AlignCenter, laidText_);
}

}  // namespace views
