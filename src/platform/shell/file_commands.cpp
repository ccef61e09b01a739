// The file commands: COPY, DEL and ERASE, REN and RENAME, MD and MKDIR, RD
// and RMDIR. Names go through the DOS layer only (8.3 names and aliases,
// attributes), and every write is checked to stay inside the drive map.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/shell/console.h"
#include "platform/shell/files.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

namespace shell {
using namespace detail;

namespace {

constexpr char kCtrlZ = 0x1A;

void reportCopied(int n) { outLine(padLeft(std::to_string(n), 9) + " file(s) copied"); }

bool endsInSeparator(std::string_view s) { return !s.empty() && (s.back() == '\\' || s.back() == ':'); }

// The files a source argument stands for: a directory named alone stands for
// all its files, as DOS takes it.
std::string sourcePattern(const std::string& arg) {
  if (endsInSeparator(arg)) return arg + "*.*";
  if (!hasWildcards(arg) && isDirectory(arg)) return arg + "\\*.*";
  return arg;
}

bool allWildcards(std::string_view name) {
  dos::names::Fcb f = dos::names::patternToFcb(name);
  for (char c : f)
    if (c != '?') return false;
  return true;
}

// --- COPY's command line ------------------------------------------------------

struct CopyItem {
  std::string name;
  char mode = 0;  // 'A' (text, up to Ctrl+Z), 'B' (binary), 0 for the default
};

struct CopyPlan {
  std::vector<CopyItem> sources;  // joined by '+' when more than one
  std::optional<CopyItem> dest;
  bool yes = false, ask = false;  // /Y, /-Y
  std::string error;
};

bool copyNameEnd(char c) { return c == ' ' || c == '\t' || c == '+' || c == '/' || c == ','; }

// A /A or /B applies to the name before it and to every later one until the
// next; names joined by '+' are the sources, the next name the destination.
CopyPlan parseCopy(std::string_view tail) {
  CopyPlan plan;
  char mode = 0;
  bool joined = false;
  std::size_t i = 0;
  while (i < tail.size() && plan.error.empty()) {
    char c = tail[i];
    if (c == ' ' || c == '\t' || c == ',') {
      ++i;
    } else if (c == '+') {
      joined = true;
      ++i;
    } else if (c == '/') {
      std::size_t start = ++i;
      while (i < tail.size() && !copyNameEnd(tail[i])) ++i;
      std::string sw = upper(tail.substr(start, i - start));
      if (sw == "A" || sw == "B") {
        mode = sw[0];
        CopyItem* last = plan.dest ? &*plan.dest : plan.sources.empty() ? nullptr
                                                                        : &plan.sources.back();
        if (last != nullptr) last->mode = mode;
      } else if (sw == "Y") {
        plan.yes = true;
      } else if (sw == "-Y") {
        plan.ask = true;
      } else if (sw != "V") {
        plan.error = "Invalid switch - /" + sw;
      }
    } else {
      std::size_t start = i;
      while (i < tail.size() && !copyNameEnd(tail[i])) ++i;
      CopyItem item{std::string(tail.substr(start, i - start)), mode};
      if (plan.sources.empty() || (joined && !plan.dest))
        plan.sources.push_back(std::move(item));
      else if (!plan.dest)
        plan.dest = std::move(item);
      else
        plan.error = "Too many parameters - " + item.name;
      joined = false;
    }
  }
  return plan;
}

// --- Copying bytes ------------------------------------------------------------

bool writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Appends the file at host to fd: all of it, or (text) up to its first Ctrl+Z.
// Fails with the errno of the read or the write.
int appendFile(const std::string& host, int fd, bool text) {
  int in = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  char buf[65536];
  int err = 0;
  for (;;) {
    if (interrupted()) {  // Ctrl+C stops a long copy
      err = EINTR;
      break;
    }
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) break;
    std::size_t len = static_cast<std::size_t>(n);
    bool stop = false;
    if (text) {
      for (std::size_t k = 0; k < len; ++k)
        if (buf[k] == kCtrlZ) {
          len = k;
          stop = true;
          break;
        }
    }
    if (fd == STDOUT_FILENO) {
      out(std::string_view(buf, len));  // COPY FILE CON: on a terminal in its own characters
    } else if (!writeAll(fd, buf, len)) {
      err = errno == 0 ? EIO : errno;
      break;
    }
    if (stop) break;
  }
  close(in);
  return err;
}

// The line for a failed copy; after Ctrl+C the terminal's ^C says it.
void reportWriteFailure(int err) {
  if (err == EINTR) return;
  outLine(err == ENOSPC || err == EDQUOT || err == EFBIG ? "Insufficient disk space" : "Write failure");
}

// The destination of a copy, opened for writing once it is clear it may be:
// in the directory checked when it was found, never through a link that
// leads nowhere or out of the drives.
class Destination {
 public:
  ~Destination() {
    if (fd_ >= 0) close(fd_);
  }
  // Finds the file; false with a message shown when it cannot be written.
  bool open(const std::string& dosPath) {
    dosPath_ = dosPath;
    dos::Status st = target_.find(dosPath);
    if (!st.ok()) {
      outLine(st.code == dos::kAccessDenied   ? "Access denied"
              : st.code == dos::kInvalidDrive ? "Invalid drive specification"
              : st.code == dos::kCannotMake || isDirectory(splitFileArg(dosPath).typedDir + ".")
                  ? "File creation error"
                  : "Path not found");
      return false;
    }
    return true;
  }
  bool exists() const { return target_.exists(); }
  // The same host file as the one at hostPath (a source).
  bool isFile(const std::string& hostPath) const { return target_.isFile(hostPath); }
  // Opened for writing from the start, or after the text of the file (append).
  bool create(bool append, bool text) {
    dos::Status st = target_.open(!append, fd_);
    if (!st.ok()) {
      outLine(st.hostErrno == ENOSPC        ? "Insufficient disk space"
              : st.code == dos::kCannotMake ? "File creation error"
                                            : "Access denied");
      return false;
    }
    if (append) {
      off_t end = lseek(fd_, 0, SEEK_END);
      if (text) end = textLength(end);
      if (ftruncate(fd_, end) != 0 || lseek(fd_, end, SEEK_SET) < 0) return false;
    }
    return true;
  }
  int fd() const { return fd_; }
  const std::string& dosPath() const { return dosPath_; }
  // A failed copy leaves no half-written file behind.
  void discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    target_.removeCreated();
  }
  bool finish(bool eofMark) {
    bool ok = !eofMark || writeAll(fd_, &kCtrlZ, 1);
    if (close(fd_) != 0) ok = false;
    fd_ = -1;
    return ok;
  }

 private:
  // Where the file's text ends: at its first Ctrl+Z.
  off_t textLength(off_t size) {
    char buf[65536];
    off_t pos = 0;
    while (pos < size) {
      ssize_t n = pread(fd_, buf, sizeof buf, pos);
      if (n <= 0) break;
      for (ssize_t k = 0; k < n; ++k)
        if (buf[k] == kCtrlZ) return pos + k;
      pos += n;
    }
    return size;
  }

  dos::WriteTarget target_;
  std::string dosPath_;
  int fd_ = -1;
};

void keepTimes(const std::string& from, int fd) {
  struct stat st {};
  if (stat(from.c_str(), &st) != 0) return;
  timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(fd, times);
}

bool isConsole(std::string_view name) { return equalsNoCase(name, "CON") || equalsNoCase(name, "CON:"); }

// The full DOS path of a new file as typed, its name cut to 8.3 as DOS cuts it.
std::string targetPath(const std::string& typed) {
  FileArg parts = splitFileArg(typed);
  std::string target = parts.typedDir + dos::truncateTo83(parts.name);
  return dos::fullPath(target).value_or(target);
}

bool mayOverwrite(const std::string& dosPath, bool& all) {
  if (all) return true;
  char answer = ask("Overwrite " + dosPath + " (Yes/No/All)?", "YNA", 'N');
  if (answer == 'A') all = true;
  return answer != 'N';
}

// Sources joined into one file (A+B C, or *.TXT ALL.TXT): text mode unless
// /B says otherwise, the destination ended by Ctrl+Z in text mode; without a
// destination the first source is appended to.
void copyJoined(const std::vector<CopyItem>& sources, std::optional<std::string> destText,
                char destMode, bool destIsDir, bool& all) {
  struct Part {
    FoundFile file;
    bool text;
  };
  std::vector<Part> parts;
  for (const CopyItem& item : sources) {
    std::vector<FoundFile> found;
    dos::Status st = expandFiles(sourcePattern(item.name), kPlainFiles, found);
    if (!st.ok()) {
      outLine(lookupMessage(st));
      reportCopied(0);
      return;
    }
    if (found.empty()) outLine("File not found - " + upper(item.name));
    for (FoundFile& f : found) parts.push_back({std::move(f), item.mode != 'B'});
  }
  if (parts.empty()) {
    reportCopied(0);
    return;
  }
  std::string target;
  if (!destText)
    target = parts[0].file.dosPath;
  else if (destIsDir)
    target = (endsInSeparator(*destText) ? *destText : *destText + "\\") + parts[0].file.entry.name;
  else
    target = *destText;
  std::string targetFull = targetPath(target);
  Destination dest;
  if (!dest.open(targetFull)) {
    reportCopied(0);
    return;
  }
  bool append = dest.isFile(parts[0].file.entry.hostPath);
  if (!append && dest.exists() && !mayOverwrite(targetFull, all)) {
    reportCopied(0);
    return;
  }
  if (!dest.create(append, parts[0].text)) {
    reportCopied(0);
    return;
  }
  bool anyText = false;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const Part& p = parts[k];
    outLine(p.file.shown);
    anyText = anyText || p.text;
    if (k == 0 && append) continue;
    if (dest.isFile(p.file.entry.hostPath)) {
      outLine("Content of destination lost before copy");
      continue;
    }
    if (int err = appendFile(p.file.entry.hostPath, dest.fd(), p.text)) {
      dest.discard();
      reportWriteFailure(err);
      reportCopied(0);
      return;
    }
  }
  bool eofMark = destMode == 'A' || (destMode == 0 && anyText);
  if (!dest.finish(eofMark)) {
    outLine("Insufficient disk space");
    reportCopied(0);
    return;
  }
  reportCopied(1);
}

std::string withCrLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// COPY CON FILE: the text typed (up to Ctrl+Z) becomes the file.
void copyFromConsole(const std::string& destText, bool& all) {
  std::string targetFull = targetPath(destText);
  Destination dest;
  if (!dest.open(targetFull) || (dest.exists() && !mayOverwrite(targetFull, all))) {
    reportCopied(0);
    return;
  }
  std::string bytes;
  if (!readDosText(bytes)) return;  // Ctrl+C: nothing is written
  std::size_t end = bytes.find(kCtrlZ);
  if (end != std::string::npos) bytes.resize(end);
  if (isatty(STDIN_FILENO)) bytes = withCrLf(bytes);  // the terminal ends typed lines in LF
  if (!dest.create(false, false)) {
    reportCopied(0);
    return;
  }
  if (!writeAll(dest.fd(), bytes.data(), bytes.size()) || !dest.finish(false)) {
    dest.discard();
    outLine("Insufficient disk space");
    reportCopied(0);
    return;
  }
  reportCopied(1);
}

}  // namespace

// --- COPY -----------------------------------------------------------------------

void Interpreter::cmdCopy(std::string_view rest) {
  CopyPlan plan = parseCopy(rest);
  if (!plan.error.empty()) {
    outLine(plan.error);
    return;
  }
  if (plan.sources.empty()) {
    outLine("Required parameter missing");
    return;
  }
  // DOS asks before overwriting at the prompt, not in batch files; COPYCMD
  // and the switches say otherwise.
  bool askFirst = batches_.empty();
  if (std::optional<std::string> preset = envLookup("COPYCMD")) {
    Words w = splitArgs(*preset);
    if (w.has("Y")) askFirst = false;
    if (w.has("-Y")) askFirst = true;
  }
  if (plan.yes) askFirst = false;
  if (plan.ask) askFirst = true;
  bool all = !askFirst;

  std::string destText = plan.dest ? plan.dest->name : "";
  if (plan.sources.size() == 1 && isConsole(plan.sources[0].name)) {
    if (!plan.dest || isConsole(destText)) outLine("Required parameter missing");
    else copyFromConsole(destText, all);
    return;
  }
  bool destIsDir = !plan.dest || endsInSeparator(destText) ||
                   (!hasWildcards(destText) && !isConsole(destText) && isDirectory(destText));
  bool joined = plan.sources.size() > 1;
  std::string firstPattern = sourcePattern(plan.sources[0].name);
  bool several = hasWildcards(firstPattern);
  if (joined || (several && !destIsDir && !hasWildcards(destText))) {
    copyJoined(plan.sources, plan.dest ? std::optional<std::string>(destText) : std::nullopt,
               plan.dest ? plan.dest->mode : 0, destIsDir && plan.dest, all);
    return;
  }

  std::vector<FoundFile> found;
  dos::Status st = expandFiles(firstPattern, kPlainFiles, found);
  if (!st.ok()) {
    outLine(lookupMessage(st));
    reportCopied(0);
    return;
  }
  if (found.empty()) {
    outLine("File not found - " + upper(plan.sources[0].name));
    reportCopied(0);
    return;
  }
  bool text = plan.sources[0].mode == 'A';
  bool eofMark = plan.dest && plan.dest->mode == 'A';
  std::string destDir = destIsDir ? (endsInSeparator(destText) || destText.empty()
                                         ? destText
                                         : destText + "\\")
                                  : splitFileArg(destText).typedDir;
  int copied = 0;
  for (const FoundFile& f : found) {
    if (interrupted()) break;
    if (several) outLine(f.shown);
    if (isConsole(destText)) {  // COPY FILE CON shows it
      if (appendFile(f.entry.hostPath, STDOUT_FILENO, text) == 0) ++copied;
      continue;
    }
    if (namesNulDevice(destText)) {  // COPY FILE NUL reads it through
      int nul = open("/dev/null", O_WRONLY | O_CLOEXEC);
      if (nul >= 0 && appendFile(f.entry.hostPath, nul, text) == 0) ++copied;
      if (nul >= 0) close(nul);
      continue;
    }
    std::string target = destIsDir ? destDir + f.entry.name
                         : hasWildcards(destText)
                             ? destDir + applyTemplate(f.entry.name, splitFileArg(destText).name)
                             : destText;
    std::string targetFull = targetPath(target);
    Destination dest;
    if (!dest.open(targetFull)) break;
    if (dest.isFile(f.entry.hostPath)) {
      outLine("File cannot be copied onto itself");
      break;
    }
    if (dest.exists() && !mayOverwrite(targetFull, all)) continue;
    if (!dest.create(false, false)) break;
    if (int err = appendFile(f.entry.hostPath, dest.fd(), text)) {
      dest.discard();
      reportWriteFailure(err);
      break;
    }
    if (!text) keepTimes(f.entry.hostPath, dest.fd());
    if (!dest.finish(eofMark)) {
      dest.discard();
      outLine("Insufficient disk space");
      break;
    }
    ++copied;
  }
  reportCopied(copied);
}

// --- DEL and ERASE --------------------------------------------------------------

void Interpreter::cmdDel(std::string_view rest) {
  Words w = splitArgs(rest);
  for (const std::string& sw : w.switches)
    if (sw != "P") {
      outLine("Invalid switch - /" + sw);
      return;
    }
  if (w.words.empty()) {
    outLine("Required parameter missing");
    return;
  }
  if (w.words.size() > 1) {
    outLine("Too many parameters - " + w.words[1]);
    return;
  }
  bool eachAsked = w.has("P");
  std::string pattern = sourcePattern(w.words[0]);
  std::vector<FoundFile> found;
  dos::Status st = expandFiles(pattern, kPlainFiles, found);
  if (!st.ok()) {
    outLine(lookupMessage(st));
    return;
  }
  if (!eachAsked && allWildcards(splitFileArg(pattern).name) &&
      ask("All files in directory will be deleted!\r\nAre you sure (Y/N)?", "YN", 'N') != 'Y')
    return;
  if (found.empty()) {
    outLine("File not found");
    return;
  }
  for (const FoundFile& f : found) {
    if (interrupted()) return;
    if (eachAsked && ask(f.dosPath + ",    Delete (Y/N)?", "YN", 'N') != 'Y') continue;
    if (!dos::eraseFile(f.dosPath).ok()) outLine("Access denied - " + f.shown);
  }
}

// --- REN and RENAME -------------------------------------------------------------

void Interpreter::cmdRen(std::string_view rest) {
  Words w = splitArgs(rest);
  if (w.words.size() < 2) {
    outLine("Required parameter missing");
    return;
  }
  if (w.words.size() > 2) {
    outLine("Too many parameters - " + w.words[2]);
    return;
  }
  const std::string& newName = w.words[1];
  if (newName.find_first_of("\\:") != std::string::npos) {
    outLine("Invalid parameter");  // the new name is a name, never a place
    return;
  }
  std::vector<FoundFile> found;
  dos::Status st = expandFiles(w.words[0], kPlainFiles, found);
  if (!st.ok()) {
    outLine(lookupMessage(st));
    return;
  }
  if (found.empty()) {
    outLine("Duplicate file name or file not found");
    return;
  }
  for (const FoundFile& f : found) {
    std::string to = dos::truncateTo83(applyTemplate(f.entry.name, newName));
    // A rename may change the alias of a file still to come (a case twin's
    // ABC~1.TXT is ABC.TXT once its twin is renamed): an alias is looked up
    // again by its host file before the rename. A plain name stays as it is
    // (a rename onto it is refused), so it is not: the lookup reads the whole
    // directory, once for every file of a wildcard.
    const bool mayHaveMoved = f.entry.name.find('~') != std::string::npos;
    const std::string now =
        mayHaveMoved ? dos::dosPathOfHostFile(f.entry.hostPath).value_or(f.dosPath) : f.dosPath;
    if (!dos::renameEntry(now, to).ok()) outLine("Duplicate file name or file not found");
  }
}

// --- MD and RD ------------------------------------------------------------------

void Interpreter::cmdMd(std::string_view rest) {
  Words w = splitArgs(rest);
  if (w.words.empty()) {
    outLine("Required parameter missing");
    return;
  }
  FileArg parts = splitFileArg(w.words[0]);
  if (!dos::makeDir(parts.typedDir + dos::truncateTo83(parts.name)).ok())
    outLine("Unable to create directory");
}

void Interpreter::cmdRd(std::string_view rest) {
  Words w = splitArgs(rest);
  if (w.words.empty()) {
    outLine("Required parameter missing");
    return;
  }
  std::optional<std::string> full = dos::fullPath(w.words[0]);
  if (full) {
    std::optional<std::string> cur = dos::currentDir((*full)[0]);
    if (cur && std::string(1, (*full)[0]) + ":" + *cur == *full && full->size() > 3) {
      outLine("Attempt to remove current directory - " + w.words[0]);
      return;
    }
  }
  if (!full || !dos::removeDir(*full).ok())
    outLine("Invalid path, not directory,\r\nor directory not empty");
}

}  // namespace shell
