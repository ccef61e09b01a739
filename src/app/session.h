#pragma once
// The DOS session of build/qorm: the "machine" that sets up the drive map, the
// keyboard buffer and the session screen, runs QORM.EXE through its command
// interpreter, then the lines the program left in the keyboard buffer (the
// restart batch), and ends when nothing is left to run. Returns the exit code.
// It runs in the start directory: the current one with here (qorm --here) or
// when it holds a QORM.DAT, otherwise the per-user directory.
int RunSession(bool here);
