/*
 * Lays out the hover preview's content: a picture filling the whole view, the frozen banner, and a
 * centred hint box that re-fits its text to the view's width on every resize or language change.
 * The hint and the banner fade through the ViewAlpha helpers. A light rounded rim is rendered once
 * into an image per size and pixel ratio, and each paint copies only its corners and edges. Left
 * presses and double clicks go to the onMouseDown callback with a click count of 1 or 2.
 */
#include "panels/views/PreviewContentView.h"

#include "capture/MirrorView.h"
#include "capture/NumberText.h"
#include "foundation/Diag.h"
#include "panels/views/FittedText.h"
#include "panels/views/FrozenBanner.h"
#include "panels/views/PanelFonts.h"
#include "panels/PipPanel.h"
#include "panels/views/PreviewPanel.h"
#include "panels/views/ViewAlpha.h"
#include "platform/ui/Coordinates.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace views {

namespace {

// The hint keeps at most three lines and shrinks no smaller than this pixel size before it is cut.
constexpr double frozenFadeDuration = 0.15;
constexpr int hintLines = 3;
constexpr int hintMinPixelSize = 9;

QFont hintFont() { return systemFont(12, QFont::Medium); }

}  // namespace

PreviewContentView::PreviewContentView(const QRectF& frame, QWidget* parent)
    : QWidget(parent),
      mirrorView(new MirrorView(true, false, this)),
      frozenBanner(new FrozenBanner(this)),
      hintLabel(new QLabel(this))
{
    setGeometry(frame.toRect());
    setAttribute(Qt::WA_TranslucentBackground);
    // The picture starts fully visible, while the banner and the hint start hidden until setFrozen
    // or showHint raises them.
    mirrorView->setGeometry(rect());
    installAlpha(*mirrorView, 1, false);
    installAlpha(*frozenBanner, 0, false);

    hintLabel->setTextFormat(Qt::PlainText);
    // The alpha of 166 (out of 255) gives a dark translucent box that stays readable over any
    // picture.
    hintLabel->setStyleSheet("color: white; background: rgba(0, 0, 0, 166); border-radius: 5px;");
    hintLabel->setAlignment(Qt::AlignCenter);
    hintLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // A press on the hint is a press on the picture beneath.
    hintLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    installAlpha(*hintLabel, 0, false);
    // Keeps the hint above the picture and the banner, whatever order the siblings end up in.
    hintLabel->raise();
    layoutSubviews();
}

void PreviewContentView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) layoutSubviews();
}

void PreviewContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void PreviewContentView::layoutSubviews()
{
    syncMirrorFrame();
    const double w = width();
    const double h = height();
    frozenBanner->layoutInParent();
    // A hint longer than a line of the box wraps, then shrinks, then is cut.
    const double boxWidth = std::min(hintWidth, std::max(w - 20, 40.0));
    const QString text = hint_ ? QString::fromStdString(hint_->translated()) : QString();
    const FittedText fitted = fitText(text, hintFont(), boxWidth - 16, hintLines, hintMinPixelSize);
    hintLabel->setFont(fitted.font);
    hintLabel->setText(fitted.lines.join(QLatin1Char('\n')));
    // The box is never shorter than hintHeight and is centred both ways in the view.
    const double boxHeight = std::max(hintHeight, std::ceil(fitted.size.height()) + 8);
    hintLabel->setGeometry(ui::roundedRect({(w - boxWidth) / 2, h / 2 - boxHeight / 2, boxWidth, boxHeight}));
}

void PreviewContentView::syncMirrorFrame()
{
    // Returning early when nothing changed keeps the log to real geometry changes.
    if (mirrorView->geometry() == rect()) return;
    mirrorView->setGeometry(rect());
    core::Size source;
    // The source size is read only when the top-level window is a PreviewPanel that has an owner
    // panel; otherwise it stays default-constructed.
    if (const auto* preview = dynamic_cast<const PreviewPanel*>(window()); preview && preview->ownerPanel)
        source = preview->ownerPanel->mirror->sourceSize();
    using capture::wholeText;
    Diag::log("预览几何: 框=" + capture::wholeSizeText(width(), height()) +
              " 画面=" + capture::wholeSizeText(mirrorView->width(), mirrorView->height()) + " 偏移=(" +
              wholeText(mirrorView->x()) + "," + wholeText(mirrorView->y()) +
              ") 源=" + capture::wholeSizeText(source.width, source.height) + " 样式=1");
}

void PreviewContentView::setFrozen(bool frozen) { fadeViewAlpha(*frozenBanner, frozen ? 1 : 0, frozenFadeDuration); }

void PreviewContentView::showHint(const L10n::Text& text)
{
    Diag::log("showHint: '" + text.translated() + "' alpha当前=" + core::numberText(viewAlpha(*hintLabel)));
    hint_ = text;
    layoutSubviews();
    // The hint appears at once with no fade-in, and it stays until something lowers its alpha.
    setViewAlpha(*hintLabel, 1);
}

void PreviewContentView::paintEvent(QPaintEvent*)
{
    // The thin light rim around the picture. A smoothed stroke of the whole outline costs
    // as much as the picture at this size, so it is drawn once and each paint copies only
    // the corners and the one-point edges.
    QPainter painter(this);
    const double ratio = painter.device()->devicePixelRatioF();
    const QImage& rim = rimImage(ratio);
    const double w = width(), h = height(), c = cornerRadius;
    // Four c-by-c corners and four one-point edges. Example, with w 300, h 200 and c 10: the top
    // edge is {10, 0, 280, 1} and the right edge is {299, 10, 1, 180}.
    const QRectF pieces[] = {{0, 0, c, c},         {w - c, 0, c, c},        {0, h - c, c, c},
                             {w - c, h - c, c, c}, {c, 0, w - 2 * c, 1},    {c, h - 1, w - 2 * c, 1},
                             {0, c, 1, h - 2 * c}, {w - 1, c, 1, h - 2 * c}};
    for (const QRectF& piece : pieces)
        painter.drawImage(piece, rim,
                          QRectF(piece.x() * ratio, piece.y() * ratio, piece.width() * ratio, piece.height() * ratio));
}

const QImage& PreviewContentView::rimImage(double pixelRatio)
{
    const QSize pixels(qRound(width() * pixelRatio), qRound(height() * pixelRatio));
    // The image is rebuilt only when the pixel size or the ratio changed.
    if (rim_.size() == pixels && rim_.devicePixelRatio() == pixelRatio) return rim_;
    rim_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    rim_.setDevicePixelRatio(pixelRatio);
    rim_.fill(Qt::transparent);
    QPainter painter(&rim_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by half a point, a one-point pen falls on the outermost pixel row inside the bounds
    // rather than straddling them.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    return rim_;
}

void PreviewContentView::mousePressEvent(QMouseEvent* event)
{
    // Qt delivers a press before the double-click event, so a double click reaches onMouseDown
    // first with 1 and then with 2.
    if (event->button() != Qt::LeftButton || !onMouseDown) return;
    onMouseDown(event->position(), 1);
}

void PreviewContentView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !onMouseDown) return;
    onMouseDown(event->position(), 2);
}

}  // namespace views
