#pragma once
// "Press any key to continue" where the interpreter itself owns the terminal
// (the session between runs of the program): a key waiting in the keyboard
// buffer counts; otherwise one key is read from the terminal, an escape
// sequence as one key. Without a terminal there is nothing to wait for.
namespace shell::detail {

void pressAnyKey();

}  // namespace shell::detail
