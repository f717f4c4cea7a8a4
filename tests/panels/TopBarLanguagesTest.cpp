#include "PanelFixture.h"

#include "foundation/L10n.h"
#include "panels/views/FrozenBanner.h"
#include "panels/views/PanelContentView.h"
#include "panels/views/PreviewContentView.h"
#include "panels/views/TopBarView.h"

#include <QFontMetricsF>
#include <QLabel>

namespace {

using paneltest::PanelFixture;

class TopBarLanguagesTest : public PanelFixture {};

// A top bar as wide as a default mini window (320 × 1.2) shows a short title with its
// pinned or paused mark whole in every language, and no pinned mark is wider than the
// Chinese one: wherever that one shows whole, so does every translation. A bar on screen,
// and its menu while open, take a language as it is chosen.
TEST_F(TopBarLanguagesTest, TheStateMarksFitTheDefaultWidthInEveryLanguage)
{
    views::TopBarView bar;
    bar.resize(384, 28);
    bar.show();
    bar.baseTitle = "Notes · Notes";
    bar.paused = true;
    bar.showRateMenu();
    const QFontMetricsF metrics(bar.titleLabel->font());
    const double chinese = metrics.horizontalAdvance(QString::fromStdString("  〔固定预览中〕"));
    for (int language = 1; language <= 8; ++language) {
        L10n::choose(static_cast<AppLang::Value>(language));
        EXPECT_EQ(bar.titleText(), "Notes · Notes" + L10n::t("  〔已暂停〕")) << language;
        EXPECT_EQ(bar.lastMenu()->items().back().shownTitle(), L10n::t("设置当前值为默认")) << language;
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(L10n::t("  〔固定预览中〕"))), chinese) << language;
        for (const bool pinned : {true, false}) {
            bar.fixedPreview = pinned;
            bar.paused = !pinned;
            bar.refreshTitle();
            EXPECT_EQ(bar.titleLabel->text().toStdString(), bar.titleText())
                << language << (pinned ? " pinned" : " paused");
        }
    }
}

// Whether a view lies in the smallest mini window (162 × 111) and its text, in the font
// and wrapped at the view's width less the insets, in the view.
bool fits(const QWidget& view, const QFont& font, const QString& text, int inset = 0)
{
    const QRectF room = QRectF(view.rect()).adjusted(inset, 0, -inset, 0);
    const QRectF used = QFontMetricsF(font).boundingRect(room.adjusted(0, 0, 0.5, 1e6), Qt::TextWordWrap, text);
    return QRect(0, 0, 162, 111).contains(view.geometry()) && used.width() <= room.width() + 0.5 &&
           used.height() <= room.height() + 0.5;
}

// In the smallest mini window, and in a preview of its size, every banner shows whole, and
// the longest hints whole or cut with an ellipsis, inside the window, in every language, in
// the main texts and in the Linux desktop's. A banner or hint on screen takes a language as
// it is chosen, without being drawn.
TEST_F(TopBarLanguagesTest, BannersAndHintsFitTheSmallestMiniWindowInEveryLanguage)
{
    views::PanelContentView view({0, 0, 162, 111});
    view.show();
    views::PreviewContentView preview(QRectF(0, 0, 162, 111));
    views::FrozenBanner& banner = view.frozenBanner();
    views::setViewAlpha(banner, 1);
    const QLabel& label = view.statusLabel();
    const char* const hint = "未收到画面：若刚授权过屏幕录制，请从菜单栏重启 Glimra 后重试；否则源窗口可能受系统保护（DRM）";
    view.showHint(hint);
    preview.showHint("跨桌面应用只能预览不能交互");
    // The first line of a hint as shown begins its translation.
    const auto shows = [](const QLabel& shown, const char* key) {
        return QString::fromStdString(L10n::t(key)).startsWith(shown.text().section('\n', 0, 0));
    };
    for (const char* variant : {"", "linux"}) {
        desktop().conventions.textVariant = variant;
        for (int language = 1; language <= 8; ++language) {
            L10n::choose(static_cast<AppLang::Value>(language));
            using Cause = views::FrozenBanner::Cause;
            // Each language starts with the cause the last one ended with.
            for (const Cause cause : {Cause::hidden, Cause::minimised, Cause::otherWorkspace, Cause::hidden}) {
                banner.setCause(cause);
                const auto& fitted = banner.fitted();
                const QString text = QString::fromStdString(L10n::t(views::FrozenBanner::sourceText(cause)));
                EXPECT_EQ(banner.text(), text);
                EXPECT_TRUE(fitted ? fits(banner, fitted->font, fitted->lines.join('\n'), 12) &&
                                         text.startsWith(fitted->lines.first()) && text.endsWith(fitted->lines.last())
                                   : fits(banner, {}, {}))
                    << language << " " << text.toStdString();
            }
            EXPECT_TRUE(fits(label, label.font(), label.text()) && shows(label, hint)) << language;
            EXPECT_TRUE(fits(*preview.hintLabel, preview.hintLabel->font(), preview.hintLabel->text()) &&
                        shows(*preview.hintLabel, "跨桌面应用只能预览不能交互"))
                << language;
        }
    }
}

}  // namespace
