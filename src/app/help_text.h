/*
 * Supplies the fixed texts that main hands to shell::handleHostOptions when the process is not in
 * the program role. If that call yields a value, main returns it as the exit code and no session
 * starts.
 */
#pragma once
// What `qorm --help` and `qorm --version` print.
#include "platform/shell/host_options.h"

#ifndef QORM_VERSION
// A build may define its own value, which must be a string literal because it is joined to the
// literals around it below.
#define QORM_VERSION "1.00"
#endif

inline shell::HostCommand QormHostCommand() {
  // Order matters here: command name, help text, version line.
  return {"qorm",
          "Usage: qorm [--help | --version]\n"
          "\n"
          "QORM is a full-screen text-mode front end for the Gravis UltraSound: it\n"
          "browses drives for music modules, queues them and hands them to a player,\n"
          "loads and unloads the card's emulators and runs its utilities and a DOS\n"
          "prompt. Start it in the directory that holds (or is to hold) QORM.DAT.\n"
          "\n"
          "Options:\n"
          "  -h, --help     show this text and exit\n"
          "      --version  show the version and exit\n"
          "\n"
          "Environment:\n"
          "  QORM_DRIVES    DOS drive letters on host directories, e.g. 'C=/;D=/srv/music'\n"
          "                 (default 'C=/')\n"
          "  QORM_DATADIR   where the screen images QORM1.DAT and QORM4.DAT are found when\n"
          "                 the start directory has none\n"
          "\n"
          "Keys: Tab moves, Alt with a highlighted letter presses, F10 opens the menus,\n"
          "space queues a module, Alt+P plays, Esc leaves. See qorm(1).\n",
          "qorm (QORM) " QORM_VERSION " - Wavernook\n"};
}
