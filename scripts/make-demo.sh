#!/usr/bin/env bash
# Prepares demo/, a small DOS drive tree to try QORM in (run.sh maps it as C:).
#
#   scripts/make-demo.sh [build-dir] [--fresh] [--dest=DIR] [--real-players]
#
#   C:\QORM       the program's directory: QORM1.DAT, QORM4.DAT, QORM.DAT
#   C:\MODS       module files of several kinds (and a subdirectory)
#   C:\MIDI       MIDI files
#   C:\TUNES      the demo tune alone, where the real players start
#   C:\GUS        stand-in players (DMP.EXE, P669.EXE, ... GUSMOD.EXE)
#   C:\ULTRASND   stand-in card utilities and emulators (SBOS.BAT is a DOS
#                 batch file that runs the stand-in SBOSLOAD.EXE)
#   C:\USR\BIN    links to the real players xmp and timidity, where installed
#                 (demo/, or with --real-players)
#
# The stand-ins are small scripts: they print what they were given and wait
# for a key or two seconds. The .MOD and .MID files are a real tune made by
# build/mkmusic, and so is the .S3M; the other kinds are a few bytes each,
# enough to be listed.
# QORM.DAT is written only when missing, with every stand-in's path and, in
# demo/ where xmp and timidity are installed, those as custom players 1 to 3
# (xmp chosen, or "XMP to WAV file" where nothing can sound, which it then
# says), so settings made while trying survive the next run; --fresh removes
# it and writes none, for QORM's first-run start-up.
# --dest=DIR makes the tree in DIR instead of demo/ (the build makes the copy
# that is installed this way); it names no real player, since the machine it
# is installed on may have none, unless --real-players asks for them as demo/
# has them.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
fresh=0
demo=demo
real=0
for arg in "$@"; do
  case "$arg" in
    --fresh) fresh=1 ;;
    --dest=*) demo=${arg#--dest=} ;;
    --real-players) real=1 ;;
    *) build=$arg ;;
  esac
done

for made in QORM1.DAT QORM4.DAT mkmusic; do
  if [ ! -f "$build/$made" ]; then
    echo "make-demo: $build/$made is missing; build the project first" >&2
    exit 1
  fi
done

mkdir -p "$demo/QORM" "$demo/MODS/MORE" "$demo/MIDI" "$demo/GUS" "$demo/ULTRASND" "$demo/TUNES"
cp "$build/QORM1.DAT" "$build/QORM4.DAT" "$demo/QORM/"

# The real tune, as a 4-channel module, a Scream Tracker 3 module and a MIDI
# file with its texts (F3 shows them), under several names.
"$build/mkmusic" "$demo/MODS/DEMOTUNE.MOD" "$demo/MIDI/DEMOTUNE.MID" "$demo/TUNES/DEMOTUNE.MOD" "$demo/MODS/WAVERNOO.S3M"
for name in SPACEDEB ELYSIUM KNULAKUK; do cp "$demo/MODS/DEMOTUNE.MOD" "$demo/MODS/$name.MOD"; done
cp "$demo/MODS/DEMOTUNE.MOD" "$demo/MODS/MORE/AXELF.MOD"
for name in CANYON PASSPORT TOCCATA; do cp "$demo/MIDI/DEMOTUNE.MID" "$demo/MIDI/$name.MID"; done

# The other kinds: a few bytes each, enough to be listed and handed to a player.
module() { printf '%s\0' "$2" >"$demo/$1"; }
module MODS/CTGOBLIN.669 "Composer 669 goblins"
module MODS/CATHEDRA.MTM "Cathedral"
module MODS/DOPE.FAR "Dope"
module MODS/SATELL.STM "Satellite One"
module MODS/ARCHIVE.ZIP "PK"
cp "$demo/MODS/DEMOTUNE.MOD" "$demo/MODS/Long Song Name.mod"  # DOS shows it under an alias
module MODS/MORE/TECHNO.669 "Techno"

# The real players, where installed: C:\USR\BIN\XMP and C:\USR\BIN\TIMIDITY.
real_player() {
  local found
  mkdir -p "$demo/USR/BIN"
  rm -f "$demo/USR/BIN/$2"
  found=$(command -v "$1" 2>/dev/null) || return 1
  ln -s "$found" "$demo/USR/BIN/$2"
}
have_xmp=0 have_timidity=0
[ "$demo" = demo ] && real=1
if [ "$real" = 1 ]; then
  real_player xmp XMP && have_xmp=1
  real_player timidity TIMIDITY && have_timidity=1
fi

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

# Whether this machine can sound: an ALSA card (in /proc/asound or /dev/snd),
# or a PulseAudio or PipeWire socket. QORM_DEMO_SOUND=yes or no says instead.
can_sound() {
  case "${QORM_DEMO_SOUND:-}" in
    yes) return 0 ;;
    no) return 1 ;;
  esac
  local run=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}
  grep -qs '^ *[0-9]' /proc/asound/cards && return 0
  compgen -G '/dev/snd/pcmC*' >/dev/null && return 0
  [ -n "${PULSE_SERVER:-}" ] || [ -S "$run/pulse/native" ] || [ -S "$run/pipewire-0" ]
}

# QORM.DAT: 36 fields of 64 blank-padded bytes in file order, then ChosenPlayer
# as a little-endian 16-bit number (0 DMP; 6 custom player 1).
# Custom player 1 is a stand-in named Tracker, unless the real players are here.
custom=('C:\GUS\TRACKER.EXE' 'Tracker' '-v' 'C:\MODS' '' '' '' '' '' '' '' '')  # path, name, switches, directory; x3
chosen=0 browsed='C:\MODS'
if [ "$have_xmp" = 1 ]; then
  custom[0]='C:\USR\BIN\XMP' custom[1]='XMP' custom[2]='' custom[3]='C:\TUNES'
  custom[8]='C:\USR\BIN\XMP' custom[9]='XMP to WAV file' custom[10]='--nocmd -o C:\QORM\SONG.WAV'
  custom[11]='C:\TUNES'
  browsed='C:\TUNES'  # Play's first file is then the tune
  # Where nothing can sound, xmp would only fail: the WAV file is the player.
  if can_sound; then chosen=6; else chosen=8; fi
fi
if [ "$have_timidity" = 1 ]; then
  custom[4]='C:\USR\BIN\TIMIDITY' custom[5]='TiMidity (MIDI)' custom[6]='-in' custom[7]='C:\MIDI'
fi
config=$demo/QORM/QORM.DAT
if [ "$fresh" = 1 ]; then
  rm -f "$config"
elif [ ! -f "$config" ]; then
  fields=(
    'C:\ULTRASND\MEGAEM.EXE' 'C:\ULTRASND\EMUSET.EXE' 'C:\ULTRASND\ULTRAMID.EXE'
    'C:\ULTRASND\SBOS.BAT' 'C:\GUS\DMP.EXE' 'C:\MODS' ' -L' 'C:\GUS\P669.EXE' ''
    'C:\GUS\METAL.EXE' '' 'C:\GUS\PLAYMIDI.EXE' 'C:\MIDI' 'C:\ULTRASND\ULTRINIT.EXE'
    'C:\ULTRASND\GUSDRAM.COM' "${custom[@]}"
    'C:\GUS\FARPLAY.EXE' '' 'C:\GUS\GUSMOD.EXE' '' '' '' '' '' "$browsed"
  )
  [ ${#fields[@]} -eq 36 ] || { echo "make-demo: field table is wrong" >&2; exit 1; }
  {
    for f in "${fields[@]}"; do printf '%-64s' "$f"; done
    printf "\\$(printf '%03o' "$chosen")\\0"
  } >"$config"
fi
echo "demo ready in $demo (C:\\ is $(cd "$demo" && pwd))"
if [ "$have_xmp" = 1 ] && ! can_sound; then
  echo 'no sound device here (no ALSA card, no PulseAudio or PipeWire socket): the player to use is'
  echo '"XMP to WAV file" (custom player 3), which writes the tune to C:\QORM\SONG.WAV'
fi
