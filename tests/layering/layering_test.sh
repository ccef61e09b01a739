#!/usr/bin/env bash
# The program's logic (util, config, core, screens) reaches the system only
# through src/platform, and never the terminal itself (the forms engine owns
# it): no POSIX header and no terminal header but its event types is included
# there. Lists every offending include and fails when there is one.
set -u
src="$1/src"
bad=$(grep -rnE '#include[[:space:]]*[<"](unistd|fcntl|termios|signal|dirent|poll|pthread|spawn|sys/[a-z_]+)\.h[>"]|#include[[:space:]]*"platform/terminal/' \
        "$src/util" "$src/config" "$src/core" "$src/screens" 2>/dev/null | grep -v '"platform/terminal/events.h"')
if [ -n "$bad" ]; then
  echo "the program's logic includes system or terminal headers:"
  echo "$bad"
  exit 1
fi
echo "util, config, core and screens include no system or terminal header"
