// The program's language: chosen from the desktop's languages, applied through Qt's translators.
#pragma once

#include <QStringList>

namespace ui {

enum class Language { Chinese, English };

struct LanguageChoice {
    Language language = Language::English;
    // The desktop's own name of the language (e.g. "zh-TW"), for the toolkit's catalogue.
    QString locale;
};

// The first of the desktop's languages (as QLocale::uiLanguages() lists them) that the game has:
// Chinese for every "zh" variant and for the C and POSIX locales, whose texts are the game's
// own; English for English, and also when the game has none of them.
LanguageChoice chooseLanguage(const QStringList& uiLanguages);

// Installs the translators of the language (the game's catalogue, and Qt's own for the
// toolkit's words) and fills the rules' catalogue. Called after the application object exists
// and before any text is made; a second call replaces the first.
void applyLanguage(const LanguageChoice& choice);

// chooseLanguage over the desktop's languages, then applyLanguage.
LanguageChoice applyDesktopLanguage();

} // namespace ui
