#!/usr/bin/env bash
# Fails when an include points the wrong way between the tree's layers:
#   - an engine folder (no Qt) includes a Qt header;
#   - the monitor's engine includes a UI folder;
#   - platform/, protocol/, formats/, the simulator or the FTP tool include the monitor's code;
#   - platform/ includes protocol/ or formats/ (it is the lowest layer);
#   - the FTP tool's engine includes its UI;
#   - a room of the monitor's engine includes a room that is not below it. The rooms stand on
#     floors: config/ on the ground; link/ and params/ on it; display/, replies/ and session/
#     above those; recorder/ and settings/ on top. A room includes only rooms on lower floors.
#   - the channel groups (monitor/core/link/channel_group.h) are included outside the link and
#     the session document, their owner, directly or through a header that includes them (a
#     re-export); tests and benchmarks may include them;
#   - a window (monitor/ui, monitor/grid) other than the session adapter includes the engine's
#     window interfaces (monitor/core/session/document_ui.h, monitor/core/replies/reply_effects.h),
#     directly or through a header that includes them: the adapter alone implements them.
# Usage: check_layering.sh <source folder>
set -u
top=${1:?source folder}
cd "$top" || exit 2

status=0
# check_except <what> <pattern> <allowed> <folders...>: reports every include in the folders
# matching pattern, except in the files whose path matches the extended regular expression
# `allowed` (empty: none).
check_except() {
  local what=$1 pattern=$2 allowed=$3; shift 3
  local dirs=()
  for d in "$@"; do [ -d "$d" ] && dirs+=("$d"); done
  [ ${#dirs[@]} -eq 0 ] && return 0
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "^\s*#\s*include\s*$pattern" "${dirs[@]}" 2>/dev/null)
  if [ -n "$allowed" ] && [ -n "$hits" ]; then hits=$(echo "$hits" | grep -vE "^($allowed):"); fi
  if [ -n "$hits" ]; then
    echo "$what:"
    echo "$hits"
    status=1
  fi
}
# check <what> <pattern> <folders...>: reports every include in the folders matching pattern.
check() {
  local what=$1 pattern=$2; shift 2
  check_except "$what" "$pattern" "" "$@"
}

# The tree's headers (tests, benchmarks and build folders left out).
headers=$(find . \( -path ./tests -o -path ./bench -o -path './build*' \) -prune -o -name '*.h' -print | sed 's|^\./||')

# include_pattern <header>...: a pattern for check() matching an include of any of them.
include_pattern() {
  echo "\"($(printf '%s\n' "$@" | sed 's/[.]/\\./g' | paste -sd'|'))\""
}

# closure <stop> <header>...: the headers given and every header of the tree that includes one
# of them, directly or through other headers (it re-exports them), one a line; headers whose path
# matches the extended regular expression `stop` (empty: none) are where the rule allows them
# and are not followed.
closure() {
  local stop=$1; shift
  local set=("$@") added=1 h
  while [ $added -eq 1 ]; do
    added=0
    for h in $(grep -lE "^\s*#\s*include\s*$(include_pattern "${set[@]}")" $headers 2>/dev/null); do
      if [ -n "$stop" ] && echo "$h" | grep -qE "^($stop)\$"; then continue; fi
      if ! printf '%s\n' "${set[@]}" | grep -qxF "$h"; then
        set+=("$h")
        added=1
      fi
    done
  done
  printf '%s\n' "${set[@]}"
}

engine=(formats protocol monitor/core platform/bytes platform/text platform/file platform/net
        platform/protect platform/process platform/ftp ftp-tool/engine ftp-tool/convert tools/instrument-sim)
check "Qt headers included in engine code" '[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)' "${engine[@]}"
check "the monitor's engine includes a UI folder" '"(monitor/ui|monitor/grid|platform/ui|ftp-tool/ui)/' monitor/core
check "the monitor's code included from outside the monitor" '"monitor/' \
  platform protocol formats tools/instrument-sim ftp-tool
check "platform includes a higher layer" '"(protocol|formats|ftp-tool)/' platform
check "the FTP tool's engine includes its UI" '"ftp-tool/ui/' ftp-tool/engine ftp-tool/convert

# room <room> <rooms it must not include...>
room() {
  local name=$1; shift
  local others
  others=$(IFS='|'; echo "$*")
  check "monitor/core/$name/ includes a room that is not below it" "\"monitor/core/($others)/" "monitor/core/$name"
}
room config link params display replies session recorder settings
room link params display replies session recorder settings
room params link display replies session recorder settings
room display replies session recorder settings
room replies display session recorder settings
room session display replies recorder settings
room recorder settings
room settings recorder

# The rings of the channel groups are reached through the document, a channel's looks through
# monitor/core/config/channel_display.h. A header that includes the groups hands them on to
# whoever includes it.
# shellcheck disable=SC2046
check "the channel groups included outside the link and the session" \
  "$(include_pattern $(closure '' monitor/core/link/channel_group.h))" \
  platform protocol formats tools ftp-tool monitor/ui monitor/grid \
  monitor/core/config monitor/core/params monitor/core/display monitor/core/replies monitor/core/recorder \
  monitor/core/settings

# What the engine asks of the windows is implemented once, by the session adapter; the windows
# that use the adapter include its header.
adapter='monitor/ui/session_adapter\.(h|cpp)'
# shellcheck disable=SC2046
check_except "the engine's window interfaces included outside the session adapter" \
  "$(include_pattern $(closure "$adapter" monitor/core/session/document_ui.h monitor/core/replies/reply_effects.h))" \
  "$adapter" monitor/ui monitor/grid

[ $status -eq 0 ] && echo "includes point one way: ui -> engine -> protocol, formats, platform; in the monitor's engine recorder, settings -> display, replies, session -> link, params -> config; the channel groups only in link and session; the window interfaces only in the session adapter"
exit $status
