// The whole text of a single-line edit that shows only part of it, as the edit's tip: resting
// the pointer on an edit too narrow for what it holds (a long path, a name at its full length)
// shows all of it. A masked edit (a password) never shows one; an edit with a tip of its own
// keeps that. GUI thread only.
#pragma once

#include <QString>

class QLineEdit;

namespace ui {

// Installs the tip on `edit` (the edit owns it).
void installWholeTextTip(QLineEdit& edit);

// Whether `edit` shows only part of `text` in its font and its text area.
bool lineEditCutsText(const QLineEdit& edit, const QString& text);

// The tip's text for `text`: plain text on one line, never taken for markup.
QString wholeTextTipText(const QString& text);

}  // namespace ui
