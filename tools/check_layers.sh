#!/usr/bin/env bash
# Fails on an include that points up the layers: each folder may include
# only its own headers and those of the folders below it.
#   platform < board < eval < movegen < search < engine < uci < tools, fuzz, tests
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(platform board eval movegen search engine uci)
rank_of() {
  local i
  for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo "${#layers[@]}"  # tools, fuzz and tests sit above them all
}
status=0
while IFS=: read -r file included; do
  from=${file%%/*}
  to=${included%%/*}
  if [ "$(rank_of "$to")" -gt "$(rank_of "$from")" ]; then
    echo "$file includes $included, a layer above it"
    status=1
  fi
done < <(grep -rHo --include='*.h' --include='*.cpp' '^#include "[a-z]*/[^"]*"' "${layers[@]}" | sed 's/#include "//; s/"$//')
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
