// What the session document needs from the user and the windows, as one narrow interface.
//
// `CPlenvarDoc` lives in the engine and never touches a widget: every message box, dialog, view
// hint and status text goes through a `DocumentUi` that the monitor's windows implement (and
// tests replace with a scripted double). Calls come on the GUI thread only, from inside the
// document's operations; an implementation may run a modal loop (message boxes, dialogs) but
// must not call back into the document from inside that loop beyond its own timers, which the
// document tolerates (it changes its state before it shows a box).
//
// Texts are UTF-8. Message boxes carry the application title (string 57344) as their caption:
// that is the implementation's business, the document passes the string's number and the text
// with its arguments already filled in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "monitor/core/session/connection_manager_request.h"
#include "monitor/core/session/save_mode_settings.h"
#include "monitor/core/session/view_hint.h"

namespace monitor {

enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Cancel, Yes, No };

class DocumentUi {
  public:
    virtual ~DocumentUi() = default;

    // A message box with this text (from string `stringId`, arguments filled in).
    virtual BoxAnswer messageBox(int stringId, std::string_view text, BoxButtons buttons) = 0;
    // The prompt dialog (152) with this question; true for OK, false for Cancel.
    virtual bool confirmPrompt(std::string_view promptText) = 0;
    // The save-mode dialog (135) opened with `current`; nullopt when cancelled.
    virtual std::optional<SaveModeSettings> editSaveMode(const SaveModeSettings& current) = 0;
    // Stores the three values in the profile ("CFG": SAVE_MODE, SAVE_TXT_FILE, DATA_PATH), and
    // tells whoever else keeps the data folder; false when the profile could not be written.
    virtual bool storeSaveModeSettings(const SaveModeSettings& settings) = 0;
    // Runs the connection manager (dialog 130) modally.
    virtual ConnectionChoice chooseSite(const ConnectionManagerRequest& request) = 0;
    // Asks for the password of site `siteName`, whose stored password cannot be read here, with
    // the text `prompt`; nullopt when cancelled. The answer is used for one connection.
    virtual std::optional<std::string> askPassword(std::string_view siteName, std::string_view prompt) = 0;

    virtual void viewHint(ViewHint hint) = 0;
    // Sets pane `pane` of the main frame's status bar, when it exists.
    virtual void showStatusPaneText(int pane, std::string_view text) = 0;
    // Empties the main toolbar's read-only box (102).
    virtual void clearToolbarReadOnlyBox() = 0;
    // Empties the main toolbar's time box (101), which shows the time of the newest block.
    virtual void clearToolbarTimeBox() = 0;
    // Empties the message window's current text (the answers of a query then stand alone).
    virtual void clearMessageWindowText() = 0;
    // Clears the values of the status panel (voltages, temperature, clock, storage, meters).
    virtual void clearStatusPanelValues() = 0;
    // The document's title: the current site's name.
    virtual void setDocumentTitle(std::string_view title) = 0;
};

}  // namespace monitor
