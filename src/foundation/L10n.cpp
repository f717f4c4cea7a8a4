/*
 * Turns Simplified Chinese keys into the effective interface language. The language is computed on
 * every call, from the stored setting or else the system's preferred languages. t() first tries
 * the desktop's variant table, then returns the key itself for zhHans, and otherwise looks the key
 * up in the built-in table; a key missing there is logged once and returned unchanged. Each lookup
 * table is built from its translation table on first use and only read after that. choose() stores
 * a new choice and then tells every top-level widget.
 */
#include "foundation/L10n.h"

#include "foundation/Diag.h"
#include "foundation/TranslationTable.h"
#include "platform/core/PreferredLanguages.h"
#include "platform/core/TextFormat.h"
#include "platform/defaults/SettingsTable.h"
#include "platform/desktop/Desktop.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// current() casts the setting straight to Value, so the setting's fallback and range must match
// the enum's first and last members; this stops the build if they drift apart.
static_assert(defaults::setting::appLanguage.fallback == AppLang::system &&
              defaults::setting::appLanguage.low == AppLang::system &&
              defaults::setting::appLanguage.high == AppLang::zhHant);

AppLang::Value AppLang::current() { return static_cast<Value>(defaults::setting::appLanguage.value()); }

namespace L10n {

void choose(AppLang::Value language)
{
    // The choice is written before the events go out, because widgets that re-translate while
    // handling LanguageChange reach current() through t() and must read the new value.
    defaults::setting::appLanguage.write(language);
    // A widget hands the event on to its children and repaints.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QEvent changed(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &changed);
    }
}

namespace {

using Table = std::unordered_map<std::string, std::string>;

// One lookup table per language of a translation table; empty for a language it lacks.
std::array<Table, 8> tablesByLanguage(const TranslationTable& source)
{
    std::array<Table, 8> result;
    // The slot index follows the ResolvedLang order. zhHans looks for a "zh-Hans" column, which
    // the main table lacks, so its slot stays empty; t() returns the key before ever consulting
    // that table.
    for (std::size_t lang = 0; lang < result.size(); ++lang) {
        const auto column = std::find(source.languages.begin(), source.languages.end(),
                                      std::string(columnCode(static_cast<ResolvedLang>(lang))));
        if (column == source.languages.end()) continue;
        const auto at = static_cast<std::size_t>(column - source.languages.begin());
        result[lang].reserve(source.rows.size());
        // emplace keeps the first row when a key repeats.
        for (const auto& row : source.rows) result[lang].emplace(row.key, row.texts[at]);
    }
    return result;
}

const Table& tableFor(ResolvedLang lang)
{
    // A function-local static, so it is built once on the first call from any thread and only read
    // afterwards.
    static const std::array<Table, 8> tables = tablesByLanguage(builtInTranslations());
    return tables[static_cast<std::size_t>(lang)];
}

// The desktop's variant of the text, if it has one.
const std::string* variantFor(const std::string& zh, ResolvedLang lang)
{
    static const std::map<std::string, std::array<Table, 8>> variants = [] {
        std::map<std::string, std::array<Table, 8>> result;
        for (const auto& [name, table] : builtInVariants()) result.emplace(name, tablesByLanguage(table));
        return result;
    }();
    // The desktop's variant name is read on every call; only the tables are cached.
    const auto variant = variants.find(desktop::conventions().textVariant);
    if (variant == variants.end()) return nullptr;
    const Table& texts = variant->second[static_cast<std::size_t>(lang)];
    const auto text = texts.find(zh);
    return text == texts.end() ? nullptr : &text->second;
}

std::string lookup(const std::string& zh, const Table& main, const std::string& code)
{
    if (const auto it = main.find(zh); it != main.end()) return it->second;
    static std::mutex mutex;
    static std::unordered_set<std::string> missingLogged;
    bool first;
    {
        std::lock_guard lock(mutex);
        // The set is keyed by the text alone, so a key missing in both en and ja is logged only
        // once per process. The log line itself is written outside the lock.
        first = missingLogged.insert(zh).second;
    }
    if (first) Diag::log("L10n 缺翻译[" + code + "]: " + zh);
    return zh;
}

// The language subtag of an identifier such as "zh-Hant-TW" or "fr_CA", compared as
// written: "EN-US" matches nothing.
ResolvedLang fromPreferredLanguages()
{
    static const std::array<std::pair<std::string_view, ResolvedLang>, 6> languages = {{
        {"ja", ResolvedLang::ja},
        {"ko", ResolvedLang::ko},
        {"fr", ResolvedLang::fr},
        {"de", ResolvedLang::de},
        {"es", ResolvedLang::es},
        {"en", ResolvedLang::en},
    }};
    for (std::string identifier : core::preferredLanguages()) {
        // Turns "fr_CA" into "fr-CA". With no '-', find returns npos and substr keeps the whole
        // identifier.
        std::replace(identifier.begin(), identifier.end(), '_', '-');
        const std::string_view language = std::string_view(identifier).substr(0, identifier.find('-'));
        // "zh-Hant-TW" and "zh-HK" give zhHant. "zh-CN", or a plain "yue" with none of the marks,
        // gives zhHans.
        if (language == "zh" || language == "yue") {
            std::string lower = identifier;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (const char* mark : {"hant", "-tw", "-hk", "-mo"})
                if (lower.find(mark) != std::string::npos) return ResolvedLang::zhHant;
            return ResolvedLang::zhHans;
        }
        // An identifier in a language with no table, such as "it", falls through to the next
        // preferred language.
        for (const auto& [code, lang] : languages)
            if (language == code) return lang;
    }
    // Also the result when the preferred list is empty.
    return ResolvedLang::en;
}

}  // namespace

ResolvedLang resolved()
{
    switch (AppLang::current()) {
    case AppLang::system: return fromPreferredLanguages();
    case AppLang::zhHans: return ResolvedLang::zhHans;
    case AppLang::en: return ResolvedLang::en;
    case AppLang::ja: return ResolvedLang::ja;
    case AppLang::ko: return ResolvedLang::ko;
    case AppLang::fr: return ResolvedLang::fr;
    case AppLang::de: return ResolvedLang::de;
    case AppLang::es: return ResolvedLang::es;
    case AppLang::zhHant: return ResolvedLang::zhHant;
    }
    return ResolvedLang::en;
}

std::string languageCode(ResolvedLang lang)
{
    switch (lang) {
    case ResolvedLang::zhHans: return "";
    case ResolvedLang::zhHant: return "zhHant";
    case ResolvedLang::en: return "en";
    case ResolvedLang::ja: return "ja";
    case ResolvedLang::ko: return "ko";
    case ResolvedLang::fr: return "fr";
    case ResolvedLang::de: return "de";
    case ResolvedLang::es: return "es";
    }
    return "";
}

const char* columnCode(ResolvedLang lang)
{
    // The main table has no zh-Hans column: its keys are the zh-Hans texts.
    static constexpr std::array<const char*, 8> codes = {"zh-Hans", "zh-Hant", "en", "ja", "ko", "fr", "de", "es"};
    // Indexed by the enum's value, so this list must stay in ResolvedLang's order.
    return codes[static_cast<std::size_t>(lang)];
}

std::string t(const std::string& zh)
{
    const ResolvedLang lang = resolved();
    // A variant applies even in zhHans, where no table lookup happens.
    if (const std::string* variant = variantFor(zh, lang)) return *variant;
    if (lang == ResolvedLang::zhHans) return zh;
    return lookup(zh, tableFor(lang), languageCode(lang));
}

// The field is put in after translation, so it is shown as given. The key's "%@" must survive into
// each translation.
std::string Text::translated() const { return field_ ? core::formatText(t(key_), {*field_}) : t(key_); }

}  // namespace L10n
