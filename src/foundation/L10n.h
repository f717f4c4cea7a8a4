#pragma once

#include <optional>
#include <string>
#include <utility>

// The user's interface-language choice, stored as "appLanguage".
struct AppLang {
    enum Value { system = 0, zhHans = 1, en = 2, ja = 3, ko = 4, fr = 5, de = 6, es = 7, zhHant = 8 };

    // Read from the settings on every call; anything unusable means `system`.
    static Value current();
};

// The effective interface language.
enum class ResolvedLang { zhHans, zhHant, en, ja, ko, fr, de, es };

namespace L10n {

// Stores the user's choice and tells every window of it at once: each widget re-lays and
// repaints its texts on QEvent::LanguageChange, with no other event needed. Main thread.
void choose(AppLang::Value language);

// The text of a Simplified Chinese key in the effective language: the desktop's variant of
// it where the desktop's conventions name a variant that has one. Any thread.
std::string t(const std::string& zh);

// A text kept untranslated, so that a view can lay it out again in a language chosen while
// it shows: a key of t() and the value of its one "%@" field, which is shown as it is.
class Text {
public:
    Text(const char* key) : key_(key) {}
    Text(const char* key, std::string field) : key_(key), field_(std::move(field)) {}
    std::string translated() const;

private:
    std::string key_;
    std::optional<std::string> field_;
};

// Computed on every call from the setting and the system's preferred languages.
ResolvedLang resolved();

// The code used in the missing-translation line ("zhHant", "en", ...); empty for zhHans.
std::string languageCode(ResolvedLang lang);

// The language's column in the translation tables ("zh-Hans", "zh-Hant", "en", ...).
const char* columnCode(ResolvedLang lang);

}  // namespace L10n
