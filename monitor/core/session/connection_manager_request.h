// What the connection manager (dialog 130) is opened with, and how it ended.
#pragma once

#include <functional>

#include "monitor/core/config/site_link_record.h"

namespace monitor {

// The dialog may add, update and delete entries of `sites` (and writes the site list file
// itself). `currentSite` is the document's current site (null when none): while `linkRunning` is
// true a link thread works for that site, and the dialog must neither delete nor change it (the
// thread works on its own copy, but the record must keep describing what runs).
struct ConnectionManagerRequest {
    SiteList* sites = nullptr;
    const CQKSitelinkObj* currentSite = nullptr;
    int linkState = 0;  // 0 not connected, 1 connected, 2 listening (when opened)
    bool linkRunning = false;
    bool connectingAllowed = true;
    // Called by the dialog just before it deletes the current site (only possible while no link
    // thread runs): the document ends a recording of that site and forgets it first, so that it
    // never holds a pointer to the freed entry, not even while the dialog is still open. May be
    // empty.
    std::function<void()> forgetCurrentSite;
};

struct ConnectionChoice {
    int result = 0;               // 0 nothing chosen, 1 Exit (make current), 2 Connect
    int selectedIndex = -1;       // position in the site list; -1 none
    bool activeSendMode = false;  // the dialog's active-send check box
};

}  // namespace monitor
