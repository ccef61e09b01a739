// build/qorm-program: the main screen, started by the session's interpreter
// for QORM.EXE with QORM_ROLE=program in its environment. Started any other
// way it has no session to return to, and says so.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/program.h"

int main(int argc, char** argv) {
  const char* role = std::getenv("QORM_ROLE");
  if (role == nullptr || std::strcmp(role, "program") != 0) {
    std::fputs("qorm-program: the main screen is started by qorm; run qorm\n", stderr);
    return 2;
  }
  unsetenv("QORM_ROLE");           // the program's own children are not the program
  return ProgramMain(argc, argv);  // DOS switches such as /NOSCREEN are ignored
}
