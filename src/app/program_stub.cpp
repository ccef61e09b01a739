// Stands in for the program role in a tree built without the main screen.
#include <cstdio>

#include "app/program.h"

int ProgramMain(int, char**) {
  std::puts("QORM: the main screen is not built in this tree");
  return 1;
}
