#pragma once
// Batch files as the interpreter reads them. A file's text is kept while the
// file and the directory holding it are unchanged (same inode, size and
// times, the directory kept open), so reading the line at a saved offset
// costs two stats rather than a path lookup, an open and a read; GOTO finds
// its label through an index of the file's labels made once per version of
// the file. What a reader sees is what reopening the file for every line
// would show: a file rewritten, replaced or deleted is read anew.
#include <cstddef>
#include <string>

namespace shell::detail {

struct BatchLine {
  std::string text;          // without its line end, cut at the longest line kept
  std::size_t consumed = 0;  // bytes of the file the line took
  bool ctrlZ = false;        // a Ctrl+Z ended the file here
};
// The line at offset of the batch file with the full DOS path dosPath; false
// when the file is missing.
bool readBatchLineAt(const std::string& dosPath, std::size_t offset, std::size_t maxLine, BatchLine& line);

// Something that can change files ran (a program, a file command, an output
// redirection): the next line read asks the host whether the batch file
// changed. Between such lines the host is asked only now and then, for
// changes made by others.
void noteFilesMayHaveChanged();

enum class LabelSearch { kFound,
                         kNotFound,
                         kFileMissing };
// The offset of the line after the first label line ":LABEL" (compared in
// upper case on its first eight characters) from the top of the file.
LabelSearch findBatchLabel(const std::string& dosPath, const std::string& upperLabel, std::size_t& offset);

}  // namespace shell::detail
