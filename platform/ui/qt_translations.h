// Qt's own texts (the buttons and labels of the file, print and page-setup dialogs, the
// standard buttons) in the programs' language, from the translations of Debian's
// qt6-translations-l10n package, and Qt's own formatting (the dates, sizes and month names its
// dialogs and date pickers show) in that language's locale. The programs' own numbers stay in
// the C locale (number_format.h, data_exchange.h), which this does not touch.
//
// GUI thread; call once after the QApplication exists and before the first window.
#pragma once

#include <QString>

class QCoreApplication;

namespace ui {

// The programs' language.
inline constexpr char kProgramLocale[] = "zh_CN";

// Loads "qtbase_<locale>" from Qt's translations folder (or `folder` when given) and installs it
// on `app`, with the few texts of Qt's file dialogs that the Chinese file lacks; the translators
// are owned by `app`. False when the file is missing or cannot be read:
// Qt's dialogs then stay in English, which is no error worth a box.
bool installQtTranslations(QCoreApplication& app, const QString& locale = QString::fromLatin1(kProgramLocale),
                           const QString& folder = {});

// Makes `locale` Qt's default locale, whatever the user's environment says.
void setProgramLocale(const QString& locale = QString::fromLatin1(kProgramLocale));

// Call before the QApplication exists: Qt's file dialogs format their dates with the system
// locale, which Qt reads from LC_TIME once; this sets LC_TIME to the program's language (unless
// LC_ALL, which would override it, is set). The C library's dates (a printed page's header)
// follow it too where that locale is installed.
void setProgramTimeLocaleEnvironment();

}  // namespace ui
