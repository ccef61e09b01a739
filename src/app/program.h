#pragma once
// The main screen's run in build/qorm-program: the process the session's
// interpreter starts for QORM.EXE. Returns the exit code.
int ProgramMain(int argc, char** argv);
