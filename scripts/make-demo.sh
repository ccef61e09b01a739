#!/usr/bin/env bash
# Prepares demo/, a small DOS drive tree to try QORM in (run.sh maps it as C:).
#
#   scripts/make-demo.sh [build-dir] [--fresh] [--dest=DIR]
#
#   C:\QORM       the program's directory: QORM1.DAT, QORM4.DAT, QORM.DAT
#   C:\MODS       module files of several kinds (and a subdirectory)
#   C:\MIDI       MIDI files
#   C:\GUS        stand-in players (DMP.EXE, P669.EXE, ... GUSMOD.EXE)
#   C:\ULTRASND   stand-in card utilities and emulators (SBOS.BAT is a DOS
#                 batch file that runs the stand-in SBOSLOAD.EXE)
#
# The stand-ins are small scripts: they print what they were given and wait
# for a key or two seconds. QORM.DAT is written only when missing, with every
# stand-in's path, so settings made while trying survive the next run;
# --fresh removes it and writes none, for QORM's first-run start-up.
# --dest=DIR makes the tree in DIR instead of demo/ (the build makes the copy
# that is installed this way).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
fresh=0
demo=demo
for arg in "$@"; do
  case "$arg" in
    --fresh) fresh=1 ;;
    --dest=*) demo=${arg#--dest=} ;;
    *) build=$arg ;;
  esac
done
for image in QORM1.DAT QORM4.DAT; do
  if [ ! -f "$build/$image" ]; then
    echo "make-demo: $build/$image is missing; build the project first" >&2
    exit 1
  fi
done

mkdir -p "$demo/QORM" "$demo/MODS/MORE" "$demo/MIDI" "$demo/GUS" "$demo/ULTRASND"
cp "$build/QORM1.DAT" "$build/QORM4.DAT" "$demo/QORM/"

# Module files: a few bytes each, enough to be listed and handed to a player.
module() { printf '%s\0' "$2" >"$demo/$1"; }
module MODS/SPACEDEB.MOD "Space Debris"
module MODS/ELYSIUM.MOD "Elysium"
module MODS/KNULAKUK.MOD "Knulla Kuk"
module MODS/UNREAL.S3M "Unreal ][ - The 2nd Reality"
module MODS/CTGOBLIN.669 "Composer 669 goblins"
module MODS/CATHEDRA.MTM "Cathedral"
module MODS/DOPE.FAR "Dope"
module MODS/SATELL.STM "Satellite One"
module MODS/ARCHIVE.ZIP "PK"
module "MODS/Long Song Name.mod" "A host name DOS shows as an alias"
module MODS/MORE/AXELF.MOD "Axel F"
module MODS/MORE/TECHNO.669 "Techno"
module MIDI/CANYON.MID "MThd"
module MIDI/PASSPORT.MID "MThd"
module MIDI/TOCCATA.MID "MThd"

# A stand-in program: prints its name, its arguments, the DOS command line
# and (for an "@" list argument) the list file, then waits a moment.
standin() {
  local file=$demo/$1 label=$2
  cat >"$file" <<EOF
#!/usr/bin/env bash
echo "$label (stand-in)"
echo "arguments: \$*"
echo "command line: \$CMDLINE"
for arg in "\$@"; do
  if [ "\${arg#@}" != "\$arg" ] && [ -f "\${arg#@}" ]; then
    echo "list file \${arg#@}:"
    sed 's/\r\$//; s/^/  /' "\${arg#@}"
  fi
done
echo "press a key (or wait two seconds)"
read -rsn1 -t 2 _ 2>/dev/null </dev/tty || true
EOF
  chmod +x "$file"
}
standin GUS/DMP.EXE "DMP"
standin GUS/P669.EXE "P669"
standin GUS/METAL.EXE "Metal"
standin GUS/PLAYMIDI.EXE "PlayMIDI"
standin GUS/FARPLAY.EXE "FarPlay"
standin GUS/GUSMOD.EXE "GusMOD"
standin GUS/TRACKER.EXE "Tracker (custom player 1)"
standin ULTRASND/ULTRINIT.EXE "ULTRINIT"
standin ULTRASND/GUSDRAM.COM "GUSDRAM"
standin ULTRASND/MEGAEM.EXE "MEGA-EM"
standin ULTRASND/EMUSET.EXE "EMUSET"
standin ULTRASND/ULTRAMID.EXE "UltraMID"
standin ULTRASND/SBOSLOAD.EXE "SBOS loader"
# SBOS comes as a DOS batch file; this one hands its switch to the loader.
printf '%s\r\n' '@ECHO OFF' 'REM SBOS (stand-in): loads or, with -F, unloads the SB emulation' \
  'C:\ULTRASND\SBOSLOAD.EXE %1' >"$demo/ULTRASND/SBOS.BAT"

# QORM.DAT: 36 fields of 64 blank-padded bytes in file order, then ChosenPlayer
# as a little-endian 16-bit number (0, DMP).
config=$demo/QORM/QORM.DAT
if [ "$fresh" = 1 ]; then
  rm -f "$config"
elif [ ! -f "$config" ]; then
  fields=(
    'C:\ULTRASND\MEGAEM.EXE' 'C:\ULTRASND\EMUSET.EXE' 'C:\ULTRASND\ULTRAMID.EXE'
    'C:\ULTRASND\SBOS.BAT' 'C:\GUS\DMP.EXE' 'C:\MODS' ' -L' 'C:\GUS\P669.EXE' ''
    'C:\GUS\METAL.EXE' '' 'C:\GUS\PLAYMIDI.EXE' 'C:\MIDI' 'C:\ULTRASND\ULTRINIT.EXE'
    'C:\ULTRASND\GUSDRAM.COM' 'C:\GUS\TRACKER.EXE' 'Tracker' '-v' 'C:\MODS' '' '' '' '' '' '' '' ''
    'C:\GUS\FARPLAY.EXE' '' 'C:\GUS\GUSMOD.EXE' '' '' '' '' '' 'C:\MODS'
  )
  [ ${#fields[@]} -eq 36 ] || { echo "make-demo: field table is wrong" >&2; exit 1; }
  {
    for f in "${fields[@]}"; do printf '%-64s' "$f"; done
    printf '\0\0'
  } >"$config"
fi
echo "demo ready in $demo (C:\\ is $(cd "$demo" && pwd))"
