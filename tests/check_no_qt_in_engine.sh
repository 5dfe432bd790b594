#!/usr/bin/env bash
# Fails when an engine folder includes a Qt header.
set -u
top=${1:?source folder}
cd "$top" || exit 2
dirs=()
for d in formats monitor/core platform/text platform/file platform/protect platform/process platform/ftp ftp-tool/engine ftp-tool/convert; do
  [ -d "$d" ] && dirs+=("$d")
done
[ ${#dirs[@]} -eq 0 ] && exit 0
hits=$(grep -rnE '#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)' "${dirs[@]}" 2>/dev/null)
if [ -n "$hits" ]; then
  echo "Qt headers included in engine code:"
  echo "$hits"
  exit 1
fi
echo "engine folders are free of Qt: ${dirs[*]}"
