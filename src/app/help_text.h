#pragma once
// What `qorm --help` and `qorm --version` print.
#include "platform/shell/host_options.h"

#ifndef QORM_VERSION
// A build may define its own value, which must be a string literal because it is joined to the
// literals around it below.
#define QORM_VERSION "1.00"
#endif

// Keeps QORM's files in the current directory (see the help text).
inline constexpr const char* kHereFlag = "--here";

inline shell::HostCommand QormHostCommand() {
  return {"qorm",
          "Usage: qorm [--here] [--help | --version]\n"
          "\n"
          "QORM is a full-screen text-mode front end for the Gravis UltraSound: it\n"
          "browses drives for music modules, queues them and hands them to a player,\n"
          "loads and unloads the card's emulators and runs its utilities and a DOS\n"
          "prompt.\n"
          "\n"
          "Its files (QORM.DAT, the settings) are kept in the current directory when\n"
          "it holds a QORM.DAT or --here is given, otherwise in QORM_HOME, else in\n"
          "$XDG_DATA_HOME/qorm, else in ~/.local/share/qorm (made on first use).\n"
          "\n"
          "Options:\n"
          "      --here     keep QORM's files in the current directory\n"
          "  -h, --help     show this text and exit\n"
          "      --version  show the version and exit\n"
          "\n"
          "Environment:\n"
          "  QORM_DRIVES    DOS drive letters on host directories, e.g. 'C=/;D=/srv/music'\n"
          "                 (default 'C=/')\n"
          "  QORM_HOME      the directory for QORM's files (see above)\n"
          "  QORM_DATADIR   where the screen images QORM1.DAT and QORM4.DAT are found when\n"
          "                 the start directory has none\n"
          "  QORM_CHARSET   utf8, linux, line or ascii: how the screen's glyphs are sent\n"
          "  QORM_DOSBOX    the DOSBox that runs DOS programs (default 'dosbox' on PATH);\n"
          "                 QORM_DOSBOX_CONF a DOSBox configuration read before QORM's own\n"
          "\n"
          "The terminal must be 80 x 24 or larger (80 x 24 leaves out the bottom frame).\n"
          "Keys: F1 shows the keys of each screen; Tab moves, Alt with a highlighted\n"
          "letter presses, F10 opens the menus, space queues a module, Alt+P plays, F3\n"
          "shows what is inside a module, Ctrl+O what the last program printed, Esc\n"
          "leaves. See qorm(1).\n",
          "qorm (QORM) " QORM_VERSION " - Wavernook\n",
          false,
          {kHereFlag}};
}
