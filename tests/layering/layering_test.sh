#!/usr/bin/env bash
# The layers of the sources, checked over the tree (no build needed):
# - the program's logic (util, config, core, screens) reaches the system only
#   through src/platform, and never the terminal itself (the forms engine owns
#   it): no POSIX header and no terminal header but its event types;
# - each folder includes only the folders below it in the map that follows,
#   the same map, in the same order, as the README's layout section.
# Lists every offending include and fails when there is one.
set -u
src="$1/src"
status=0

bad=$(grep -rnE '#include[[:space:]]*[<"](unistd|fcntl|termios|signal|dirent|poll|pthread|spawn|sys/[a-z_]+)\.h[>"]|#include[[:space:]]*"platform/terminal/' \
        "$src/util" "$src/config" "$src/core" "$src/screens" 2>/dev/null | grep -v '"platform/terminal/events.h"')
if [ -n "$bad" ]; then
  echo "the program's logic includes system or terminal headers:"
  echo "$bad"
  status=1
else
  echo "util, config, core and screens include no system or terminal header"
fi

# folder: the folders it may include (besides itself). Bottom first.
map='
platform/screen:
platform/dos:
platform/process:
platform/keyboard: platform/process
platform/terminal: platform/process platform/screen
platform/forms: platform/dos platform/screen platform/terminal
platform/modinfo: platform/dos
platform/run: platform/dos platform/process
platform/shell: platform/dos platform/keyboard platform/process platform/run platform/terminal
platform/swap: platform/dos platform/process platform/run platform/shell platform/terminal
util: platform/dos platform/keyboard
config: platform/dos
core: config util platform/dos platform/forms platform/swap
screens: core config util platform/dos platform/forms platform/modinfo
app: screens core config util platform/dos platform/forms platform/keyboard platform/process platform/shell platform/swap platform/terminal platform/screen
'
declare -A allowed
while IFS=: read -r folder uses; do
  [ -n "$folder" ] && allowed[$folder]=" $uses "
done <<<"$map"

for dir in "$src"/platform/*/ "$src"/util/ "$src"/config/ "$src"/core/ "$src"/screens/ "$src"/app/; do
  [ -d "$dir" ] || continue
  folder=${dir#"$src"/}
  folder=${folder%/}
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "src/$folder is not in the layer map: add its line to tests/layering/layering_test.sh and the README's layout"
    status=1
    continue
  fi
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    used=$(sed -E 's/.*#include[[:space:]]*"((platform\/)?[a-z_]+)\/.*/\1/' <<<"$hit")
    [ "$used" = "$folder" ] && continue
    [ -n "${allowed[$used]+set}" ] || continue   # not one of the source folders
    case "${allowed[$folder]}" in
      *" $used "*) ;;
      *) echo "src/$folder may not include $used (the layer map): ${hit#"$src"/}"; status=1 ;;
    esac
  done < <(grep -rnE '#include[[:space:]]*"(platform/)?[a-z_]+/' "$dir" 2>/dev/null)
done
[ $status -eq 0 ] && echo "each folder includes only the layers below it"
exit $status
