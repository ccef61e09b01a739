// Stands in for the main screen in a tree built without it.
#include <cstdio>

#include "app/program.h"

int ProgramMain(int, char**) {
  std::puts("QORM: the main screen is not built in this tree");
  return 1;
}
