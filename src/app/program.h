#pragma once
// The program role of build/qorm (QORM_ROLE=program in the environment): the
// process the session's interpreter starts for QORM.EXE. Returns the exit code.
int ProgramMain(int argc, char** argv);
