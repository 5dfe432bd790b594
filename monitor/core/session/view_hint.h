// The hints the session document sends its view (the framework's update hints, by number).
#pragma once

namespace monitor {

enum class ViewHint : int {
    GroupsRebuilt = 103,   // new channel groups: lay out the rows again
    LinkStopped = 105,     // the link thread ended: the display turns off
    AttemptStarted = 106,  // a connection attempt is watched: start the 100 ms watchdog timer
    WatchdogDone = 107,    // the watchdog is done: stop that timer
};

}  // namespace monitor
