/*
 * Builds the mini window's top bar: close and open-source buttons, three badges for size, frame
 * rate and opacity, and a right-aligned title that is elided to the space left over. Each badge
 * opens a ui::Menu whose rows carry integer tags, and picking a row calls the matching on…
 * callback. The setters keep current and default values, which mark the checked row and title the
 * restore row. Any change to a badge's text or to the title lays the whole bar out again, because
 * the badges' widths decide where the title starts.
 */
#include "panels/views/TopBarView.h"

#include "foundation/L10n.h"
#include "panels/views/BarButton.h"
#include "panels/rules/OverrideChoices.h"
#include "panels/views/PanelContentView.h"
#include "panels/views/PanelFonts.h"
#include "platform/core/TextFormat.h"
#include "platform/ui/Coordinates.h"
#include "platform/ui/LiteralText.h"
#include "platform/ui/Menu.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace views {

namespace {

// Opacity rows are tagged with their percent, so 0.85 becomes tag 85 and maps back to 0.85.
const std::vector<double> opacityChoices{0.1, 0.3, 0.5, 0.7, 0.85, 1.0};

QString qt(const std::string& text) { return QString::fromStdString(text); }

void call(const std::function<void()>& f)
{
    // Calls the callback only when one is set, so an uninstalled callback makes the click a no-op.
    if (f) f();
}

// Rounds rather than truncates, so a value such as 0.85 times 100 yields 85 even if the product
// falls a hair below it.
long percent(double value) { return std::lround(value * 100); }

}  // namespace

TopBarView::TopBarView(QWidget* parent)
    : QWidget(parent),
      closeButton(new BarButton(BarButton::Glyph::closeCircle, false, this)),
      openButton(new BarButton(BarButton::Glyph::openOriginal, false, this)),
      sizeButton(new BarButton(BarButton::Glyph::size, true, this)),
      rateButton(new BarButton(BarButton::Glyph::none, true, this)),
      opacityButton(new BarButton(BarButton::Glyph::opacity, true, this)),
      titleLabel(new QLabel(this))
{
    nameButtons();
    QObject::connect(closeButton, &QAbstractButton::clicked, this, [this] { call(onClose); });
    QObject::connect(openButton, &QAbstractButton::clicked, this, [this] { call(onOpenOriginal); });
    // These texts are placeholders until the set…Badge calls replace them.
    sizeButton->setText("1.2×");
    rateButton->setText("30 fps");
    opacityButton->setText("100%");
    QObject::connect(sizeButton, &QAbstractButton::clicked, this, [this] { showSizeMenu(); });
    QObject::connect(rateButton, &QAbstractButton::clicked, this, [this] { showRateMenu(); });
    QObject::connect(opacityButton, &QAbstractButton::clicked, this, [this] { showOpacityMenu(); });

    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(views::systemFont(11, QFont::Medium));
    titleLabel->setStyleSheet("color: white; background: transparent;");
    titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Presses over the title go to the bar beneath it.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutChildren();
}

TopBarView::~TopBarView()
{
    if (!menu_) return;
    // A menu closing with the bar must not call back into it.
    menu_->onClosed = nullptr;
    if (menu_->isOpen()) menuOpen = false;
    menu_.reset();
}

void TopBarView::nameButtons()
{
    closeButton->setAccessibleName(qt(L10n::t("关闭")));
    closeButton->setToolTip(qt(L10n::t("关闭迷你窗")));
    openButton->setAccessibleName(qt(L10n::t("打开原应用")));
    sizeButton->setToolTip(qt(L10n::t("小窗大小（本小窗内临时生效，默认值在设置里）")));
    rateButton->setToolTip(qt(L10n::t("捕获帧率（本小窗内临时生效，默认值在设置里）")));
    opacityButton->setToolTip(qt(L10n::t("画面透明度（本小窗内临时生效，默认值在设置里）")));
    sizeButton->setAccessibleName(qt(L10n::t("小窗大小")));
    opacityButton->setAccessibleName(qt(L10n::t("画面透明度")));
}

void TopBarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    // Button names, the title suffixes and an open menu's fixed rows are all translated, so each
    // is rebuilt.
    nameButtons();
    refreshTitle();
    retitleMenu();
}

void TopBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.62));
}

void TopBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void TopBarView::setNeedsLayout() { layoutChildren(); }

void TopBarView::layoutChildren()
{
    const double h = height();
    // Every control is 16 high and vertically centred. The close and open buttons sit at fixed x 6
    // and 24.
    const double y = (h - 16) / 2;
    closeButton->setGeometry(ui::roundedRect({6, y, 16, 16}));
    openButton->setGeometry(ui::roundedRect({24, y, 16, 16}));

    double x = 48;
    const auto place = [&](BarButton& badge, double minimum) {
        // Each badge is its text width rounded up plus 8, but never narrower than its minimum, and
        // a gap of 3 follows it. Example: starting at x 48, a size badge whose natural width is
        // 30.2 gets 39, raised to 44, and the next badge starts at 95.
        const double width = std::max(std::ceil(badge.naturalWidth()) + 8, minimum);
        badge.setGeometry(ui::roundedRect({x, y, width, 16}));
        x += width + 3;
    };
    place(*sizeButton, 44);
    place(*rateButton, 38);
    place(*opacityButton, 32);

    // Undoes the last badge's trailing gap of 3, then leaves 5 before the title.
    const double titleX = x - 3 + 5;
    const double titleWidth = std::max(width() - titleX - 8, 0.0);
    titleLabel->setGeometry(ui::roundedRect({titleX, (h - 14) / 2, titleWidth, 14}));
    // A title narrower than 40 is hidden rather than shown as a stub; otherwise it is elided on
    // the right to fit.
    titleLabel->setVisible(titleWidth >= 40);
    titleLabel->setText(
        QFontMetricsF(titleLabel->font()).elidedText(qt(title_), Qt::ElideRight, std::max(titleWidth, 0.0)));
}

void TopBarView::refreshTitle()
{
    // Controls show as spaces, as in the status menu: Qt draws a C1 one as a missing glyph.
    title_ = ui::oneLine(baseTitle);
    // The suffixes follow the base title in a fixed order: paused first, then pinned preview.
    if (paused) title_ += L10n::t("  〔已暂停〕");
    if (fixedPreview) title_ += L10n::t("  〔固定预览中〕");
    layoutChildren();
}

void TopBarView::setOpacityBadge(double current, double defaultValue)
{
    // Current and default are both kept: the menus check the row matching the current value and
    // offer the default in the restore row.
    currentOpacity = current;
    defaultOpacity = defaultValue;
    opacityButton->setText(qt(panels::opacityPercentText(current) + "%"));
    layoutChildren();
}

void TopBarView::setRateBadge(int current, int defaultValue)
{
    currentRate = current;
    defaultRate = defaultValue;
    rateButton->setText(qt(std::to_string(current) + " fps"));
    layoutChildren();
}

void TopBarView::setSizeBadge(double current, double defaultValue)
{
    currentSize = current;
    defaultSize = defaultValue;
    sizeButton->setText(qt(panels::formatMultiplier(current)));
    layoutChildren();
}

void TopBarView::showSizeMenu()
{
    std::vector<MenuRow> rows;
    for (double choice : panels::sizeMultiplierChoices)
        rows.push_back({panels::formatMultiplier(choice), percent(choice), std::abs(choice - currentSize) < 0.005});
    const MenuRow restore{restoreTitle(*sizeButton), -1, std::abs(currentSize - defaultSize) < 0.005};
    popUpMenu(
        *sizeButton, rows, restore,
        [this](long tag) {
            // The restore row's tag of -1 reaches the callback as -1.0.
            if (onSizeChange) onSizeChange(tag < 0 ? -1.0 : tag / 100.0);
        },
        [this] { call(onSetDefaultSize); });
}

void TopBarView::showRateMenu()
{
    std::vector<MenuRow> rows;
    for (int choice : panels::frameRateChoices)
        rows.push_back({std::to_string(choice) + " fps", choice, choice == currentRate});
    // The restore row's tag is 0, so onFrameRateChange receives 0 for it. Rate rows are checked by
    // exact equality.
    const MenuRow restore{restoreTitle(*rateButton), 0, currentRate == defaultRate};
    popUpMenu(
        *rateButton, rows, restore,
        [this](long tag) {
            if (onFrameRateChange) onFrameRateChange(static_cast<int>(tag));
        },
        [this] { call(onSetDefaultRate); });
}

void TopBarView::showOpacityMenu()
{
    std::vector<MenuRow> rows;
    for (double choice : opacityChoices)
        rows.push_back({std::to_string(percent(choice)) + "%", percent(choice), std::abs(choice - currentOpacity) < 0.01});
    const MenuRow restore{restoreTitle(*opacityButton), -1, std::abs(currentOpacity - defaultOpacity) < 0.01};
    popUpMenu(
        *opacityButton, rows, restore,
        [this](long tag) {
            if (onOpacityChange) onOpacityChange(tag < 0 ? -1.0 : tag / 100.0);
        },
        [this] { call(onSetDefaultOpacity); });
}

void TopBarView::popUpMenu(BarButton& badge, const std::vector<MenuRow>& rows, const MenuRow& restoreRow,
                           std::function<void(long)> picked, std::function<void()> setDefault)
{
    // Only one menu exists per bar: an open one is cancelled before it is replaced.
    if (menu_ && menu_->isOpen()) menu_->cancelTracking();
    menu_ = std::make_unique<ui::Menu>();
    QPointer<TopBarView> self(this);
    // Rows act after the menu closed; the bar may be gone by then.
    const auto addRow = [&](const MenuRow& row) {
        // The callback and tag are captured by value, and the QPointer check skips the action if
        // the bar was destroyed while the menu was up.
        ui::MenuItem item = menu_->addItem(row.title, [self, picked, tag = row.tag] {
            if (self) picked(tag);
        });
        item.setTag(row.tag);
        item.setChecked(row.checked);
        return item;
    };
    for (const MenuRow& row : rows) addRow(row);
    menu_->addSeparator();
    // menuBadge_ is set before the restore row is added, and retitleMenu uses it to rebuild the
    // restore title for the right badge.
    menuBadge_ = &badge;
    restoreItem_ = addRow(restoreRow);
    setDefaultItem_ = menu_->addItem(L10n::t("设置当前值为默认"), [self, setDefault] {
        if (self) setDefault();
    });

    menu_->onClosed = [self] {
        // menuOpen is cleared even when the bar is already gone; only the chrome handling needs
        // the bar.
        menuOpen = false;
        if (self) self->afterMenuClosed();
    };
    menuOpen = true;
    const QRect frame = badge.geometry();
    // The menu opens under the badge's centre, 4 below the bar's bottom, in this bar's
    // coordinates.
    menu_->popUp({frame.center().x() + 0.5, height() + 4.0}, *this, true);
}

std::string TopBarView::restoreTitle(const BarButton& badge) const
{
    // The badge is chosen by identity. Any badge that is neither size nor rate is titled as
    // opacity.
    if (&badge == sizeButton)
        return core::formatText(L10n::t("恢复默认（%@）"), {panels::formatMultiplier(defaultSize)});
    if (&badge == rateButton) return core::formatText(L10n::t("恢复默认（%d fps）"), {defaultRate});
    return core::formatText(L10n::t("恢复默认（%d%%）"), {percent(defaultOpacity)});
}

void TopBarView::retitleMenu()
{
    // A closed menu is rebuilt on its next pop-up, so only an open one needs retitling.
    if (!menu_ || !menu_->isOpen()) return;
    restoreItem_.setTitle(restoreTitle(*menuBadge_));
    setDefaultItem_.setTitle(L10n::t("设置当前值为默认"));
}

void TopBarView::afterMenuClosed()
{
    auto* content = dynamic_cast<PanelContentView*>(parentWidget());
    // After a menu closes, the chrome hides only if the pointer has left the panel. A parent other
    // than PanelContentView leaves the chrome untouched.
    if (!content || content->pointerInsidePanel()) return;
    content->showChrome(false);
}

}  // namespace views
