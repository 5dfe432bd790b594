// Qt's own texts (the buttons and labels of the file, print and page-setup dialogs, the
// standard buttons) in the programs' language, from the translations of Debian's
// qt6-translations-l10n package.
//
// GUI thread; call once after the QApplication exists and before the first window.
#pragma once

#include <QString>

class QCoreApplication;

namespace ui {

// The programs' language.
inline constexpr char kProgramLocale[] = "zh_CN";

// Loads "qtbase_<locale>" from Qt's translations folder (or `folder` when given) and installs it
// on `app`; the translator is owned by `app`. False when the file is missing or cannot be read:
// Qt's dialogs then stay in English, which is no error worth a box.
bool installQtTranslations(QCoreApplication& app, const QString& locale = QString::fromLatin1(kProgramLocale),
                           const QString& folder = {});

}  // namespace ui
