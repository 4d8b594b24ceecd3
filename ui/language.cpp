// Choosing the language and installing its translators.
#include "language.h"

#include "engine/texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace ui {

namespace {

// The translators in force. They belong to the application object; a new choice replaces them.
QPointer<QTranslator> gameTranslator;
QPointer<QTranslator> toolkitTranslator;

void removeTranslators() {
    for (QPointer<QTranslator>* t : {&gameTranslator, &toolkitTranslator}) {
        if (*t) {
            QCoreApplication::removeTranslator(*t);
            delete t->data();
        }
    }
}

QTranslator* installed(QTranslator* translator, bool loaded) {
    if (!loaded || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

// The game's own catalogue, built into the program.
QTranslator* loadGameCatalogue(const QString& name) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    return installed(translator, translator->load(name, QStringLiteral(":/i18n")));
}

// Qt's catalogue for the language ("qtbase_zh_TW", falling back to "qtbase_zh"), so that the
// boxes' buttons and the step box's context menu speak it too.
QTranslator* loadToolkitCatalogue(const QString& locale) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    return installed(
        translator, translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

} // namespace

LanguageChoice chooseLanguage(const QStringList& uiLanguages) {
    for (const QString& name : uiLanguages) {
        // The C and POSIX locales name no language: the game's own texts then, and Qt's catalogue
        // in the same (simplified) Chinese.
        if (name == QLatin1String("C") || name == QLatin1String("POSIX")) {
            return {Language::Chinese, QStringLiteral("zh-CN")};
        }
        const QString language =
            name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (language == QLatin1String("zh")) {
            return {Language::Chinese, name};
        }
        if (language == QLatin1String("en")) {
            return {Language::English, name};
        }
    }
    return {Language::English, QStringLiteral("en")};
}

void applyLanguage(const LanguageChoice& choice) {
    removeTranslators();
    // The Chinese texts are the source texts: Chinese needs no catalogue of the game's own.
    if (choice.language == Language::English) {
        gameTranslator = loadGameCatalogue(QStringLiteral("quorvane_en"));
    }
    toolkitTranslator = loadToolkitCatalogue(choice.locale);
    if (!toolkitTranslator && choice.language == Language::Chinese) {
        toolkitTranslator = loadToolkitCatalogue(QStringLiteral("zh-CN"));
    }
    engine::texts::translateCatalogue([](const char* context, std::string_view source) {
        return QCoreApplication::translate(context, std::string(source).c_str()).toStdString();
    });
}

LanguageChoice applyDesktopLanguage() {
    const LanguageChoice choice = chooseLanguage(QLocale::system().uiLanguages());
    applyLanguage(choice);
    return choice;
}

} // namespace ui
