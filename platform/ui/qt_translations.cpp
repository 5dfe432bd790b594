/*
 * Puts Qt's own texts and date formats into the program's language by three separate means:
 * translators, the default QLocale and the LC_TIME variable. The translators work as layers, with
 * the loaded file below and, for Chinese locales, a small built-in table above it. The environment
 * has to be set first, before Qt reads it.
 */
#include "platform/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {
namespace {

// Texts of Qt's file dialogs that Debian's Chinese translation lacks (Qt 6 moved them to a
// context the translation does not have yet): the type column of folders and links.
struct MissingText {
    const char* context;
    const char* source;
    const char* chinese;
};
constexpr MissingText kMissingChinese[] = {
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "Unknown", "未知"},
};

class MissingChineseTexts : public QTranslator {
  public:
    using QTranslator::QTranslator;
    // A translator with no loaded file counts as empty, and installTranslator returns false for an
    // empty one; the caller would then delete this object.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (context == nullptr || source == nullptr) return {};
        for (const MissingText& t : kMissingChinese) {
            if (qstrcmp(context, t.context) == 0 && qstrcmp(source, t.source) == 0)
                return QString::fromUtf8(t.chinese);
        }
        // A null string means "not known here": Qt goes on to the translators installed earlier,
        // so the loaded file still answers for every other text.
        return {};
    }
};

}  // namespace

bool installQtTranslations(QCoreApplication& app, const QString& locale, const QString& folder) {
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_") + locale, from) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    if (locale.startsWith(QStringLiteral("zh"))) {
        auto* missing = new MissingChineseTexts(&app);
        // A failure here does not change the result, which speaks for the main translation file
        // alone.
        if (!QCoreApplication::installTranslator(missing)) delete missing;
    }
    return true;
}

void setProgramTimeLocaleEnvironment() {
    // An empty LC_ALL counts as unset. An LC_TIME the user has set is overwritten, here with
    // zh_CN.UTF-8.
    if (qEnvironmentVariableIsEmpty("LC_ALL")) qputenv("LC_TIME", QByteArray(kProgramLocale) + ".UTF-8");
}

void setProgramLocale(const QString& locale) {
    // Only QLocale objects default-constructed after this call pick up the new default.
    QLocale::setDefault(QLocale(locale));
}

}  // namespace ui
