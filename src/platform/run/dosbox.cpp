#include "platform/run/run.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_status.h"
#include "platform/process/process.h"
#include "platform/non_copyable.h"
#include "platform/run/dosbox_config.h"
#include "platform/run/dosbox_view.h"

namespace run {

// The library that keeps DOSBox's messages off a picture drawn in the
// terminal and hands it the keys typed there (dosbox_in_terminal.cpp), built
// into this program.
extern const unsigned char kDosBoxInTerminalLibrary[];
extern const std::size_t kDosBoxInTerminalLibrarySize;

namespace {

namespace fs = std::filesystem;

// The loader, a .COM of 225 bytes. It shrinks its memory block to 1 KiB, reads
// X:\QORMRUN.DAT (128 bytes of command tail as it stands in a PSP: count,
// characters, CR; then the program's ASCIIZ path) to offset 200h, parses the
// tail's first two words into the FCBs at 5Ch and 6Ch (int 21h/29h), notes
// in X:\QORMRUN.RUN that the program starts, runs it with int 21h/4B00h and
// ends with its return code, which it also writes as one byte to
// X:\QORMRUN.RET (so that a run that never got that far is told from one
// that did, and a DOSBox closed while the program ran from one that ended
// before). When the file cannot be read or the program cannot be started it
// writes the DOS error code as one byte to X:\QORMRUN.ERR and ends with 255.
// X is patched to the letter the loader's directory is mounted at.
//
//   100 mov sp,400h / mov bx,40h / mov ah,4Ah / int 21h       shrink
//   10A mov ax,3D00h / mov dx,1A5h / int 21h / jc 16Ch         open the data
//   114 mov bx,ax / mov ah,3Fh / mov cx,100h / mov dx,200h / int 21h
//   120 mov ah,3Eh / int 21h                                   close
//   124 mov si,201h / mov di,5Ch / mov ax,2901h / int 21h      FCB 1
//   12F mov di,6Ch / mov ax,2901h / int 21h                    FCB 2
//   137 mov dx,1D2h / call 177h                                the start, noted
//   13D mov bx,196h / mov [bx+4],cs / mov [bx+8],cs / mov [bx+12],cs
//   149 mov dx,280h / mov ax,4B00h / int 21h                   run it
//   151 mov bx,cs / mov ds,bx / mov es,bx / mov ss,bx / mov sp,400h / jc 16Ch
//   15E mov ah,4Dh / int 21h / mov dx,1C3h / call 177h        its return code, noted
//   168 mov ah,4Ch / int 21h                                   and ended with
//   16C mov dx,1B4h / call 177h / mov ax,4CFFh / int 21h       the error, noted
//   177 note AL in the file named at DX: mov [1A4h],al / mov ah,3Ch / xor cx,cx /
//       int 21h / jc 192h / mov bx,ax / mov ah,40h / mov cx,1 / mov dx,1A4h /
//       int 21h / mov ah,3Eh / int 21h / 192 mov al,[1A4h] / ret
//   196 parameter block: environment 0, tail 200h, FCBs 5Ch and 6Ch (segments filled in)
//   1A4 the byte noted; 1A5 "X:\QORMRUN.DAT",0; 1B4 "X:\QORMRUN.ERR",0; 1C3 "X:\QORMRUN.RET",0;
//   1D2 "X:\QORMRUN.RUN",0
// clang-format off
constexpr unsigned char kLoader[] = {
    0xbc, 0x00, 0x04, 0xbb, 0x40, 0x00, 0xb4, 0x4a, 0xcd, 0x21, 0xb8, 0x00, 0x3d, 0xba, 0xa5,
    0x01, 0xcd, 0x21, 0x72, 0x58, 0x89, 0xc3, 0xb4, 0x3f, 0xb9, 0x00, 0x01, 0xba, 0x00, 0x02,
    0xcd, 0x21, 0xb4, 0x3e, 0xcd, 0x21, 0xbe, 0x01, 0x02, 0xbf, 0x5c, 0x00, 0xb8, 0x01, 0x29,
    0xcd, 0x21, 0xbf, 0x6c, 0x00, 0xb8, 0x01, 0x29, 0xcd, 0x21, 0xba, 0xd2, 0x01, 0xe8, 0x3a,
    0x00, 0xbb, 0x96, 0x01, 0x8c, 0x4f, 0x04, 0x8c, 0x4f, 0x08, 0x8c, 0x4f, 0x0c, 0xba, 0x80,
    0x02, 0xb8, 0x00, 0x4b, 0xcd, 0x21, 0x8c, 0xcb, 0x8e, 0xdb, 0x8e, 0xc3, 0x8e, 0xd3, 0xbc,
    0x00, 0x04, 0x72, 0x0e, 0xb4, 0x4d, 0xcd, 0x21, 0xba, 0xc3, 0x01, 0xe8, 0x0f, 0x00, 0xb4,
    0x4c, 0xcd, 0x21, 0xba, 0xb4, 0x01, 0xe8, 0x05, 0x00, 0xb8, 0xff, 0x4c, 0xcd, 0x21, 0xa2,
    0xa4, 0x01, 0xb4, 0x3c, 0x31, 0xc9, 0xcd, 0x21, 0x72, 0x10, 0x89, 0xc3, 0xb4, 0x40, 0xb9,
    0x01, 0x00, 0xba, 0xa4, 0x01, 0xcd, 0x21, 0xb4, 0x3e, 0xcd, 0x21, 0xa0, 0xa4, 0x01, 0xc3,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x5c, 0x00, 0x00, 0x00, 0x6c, 0x00, 0x00, 0x00, 0x00,
    'X',  ':',  '\\', 'Q',  'O',  'R',  'M',  'R',  'U',  'N',  '.',  'D',  'A',  'T',  0x00,
    'X',  ':',  '\\', 'Q',  'O',  'R',  'M',  'R',  'U',  'N',  '.',  'E',  'R',  'R',  0x00,
    'X',  ':',  '\\', 'Q',  'O',  'R',  'M',  'R',  'U',  'N',  '.',  'R',  'E',  'T',  0x00,
    'X',  ':',  '\\', 'Q',  'O',  'R',  'M',  'R',  'U',  'N',  '.',  'R',  'U',  'N',  0x00};
// clang-format on
constexpr std::size_t kLoaderLetterAt[] = {0xa5, 0xb4, 0xc3, 0xd2};
constexpr std::size_t kTailBlock = 128;  // the data file's tail part
constexpr std::size_t kMaxProgramPath = 127;

// Where DOSBox's own shell lives; it cannot be mounted over.
constexpr char kDosBoxDrive = 'Z';

// A variable's value; empty when it is not set.
std::string nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// A program in the absolute directories of a host search path (a DOS-style
// PATH names no host directory).
std::string findOnPath(const std::string& name, const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t colon = path.find(':', start);
    std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    start = colon == std::string::npos ? path.size() + 1 : colon + 1;
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir + "/" + name;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

bool hasDisplay() {
  return !nonEmptyEnv("DISPLAY").empty() || !nonEmptyEnv("WAYLAND_DISPLAY").empty() ||
         !nonEmptyEnv("SDL_VIDEODRIVER").empty();
}

// SDL drivers that draw in the terminal itself; DOSBox then keeps the terminal.
bool drawsInTerminal() {
  std::string driver = nonEmptyEnv("SDL_VIDEODRIVER");
  return driver == "caca" || driver == "aalib";
}

// A host path that can stand between double quotes in DOSBox's autoexec.
bool safeInAutoexec(const std::string& path) {
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f || c == '"' || c == '%') return false;
  return !path.empty();
}

// DOSBox's autoexec is a batch file: a % in a DOS name must be doubled.
std::string batchLiteral(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::string dosErrorText(int code) {
  switch (code) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 8: return "not enough memory";
    case 10: return "bad environment";
    case 11: return "bad format";
    default: return "error " + std::to_string(code);
  }
}

std::string readAll(const fs::path& p) {
  std::string bytes;
  dos::readHostFile(p.string(), bytes);
  return bytes;
}

bool writeAll(const fs::path& p, std::string_view bytes) {
  int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

// The private directory of one run, removed with everything in it (the drive
// links themselves, never what they point to).
class RunDirectory : platform::NonCopyable {
 public:
  RunDirectory() {
    std::string base = nonEmptyEnv("TMPDIR");
    if (base.empty() || base[0] != '/' || !safeInAutoexec(base)) base = "/tmp";
    std::string tmpl = base + "/qorm-dosbox-XXXXXX";
    if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~RunDirectory() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  bool ok() const { return !path_.empty(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The run directory's entries, NUL-separated in one buffer made before DOSBox
// starts: a signal that ends this process while DOSBox runs removes them, last
// first, from its handler (unlink and rmdir only), so no directory of links to
// the drives is left behind.
struct RunEntries {
  const char* volatile bytes = nullptr;
  volatile std::size_t size = 0;
};
RunEntries g_runEntries;

void removeRunEntries() noexcept {
  const char* bytes = g_runEntries.bytes;
  std::size_t end = g_runEntries.size;
  while (bytes != nullptr && end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && bytes[start - 1] != '\0') --start;
    if (unlink(bytes + start) != 0) rmdir(bytes + start);
    end = start;
  }
}

class RemovedOnASignal : platform::NonCopyable {
 public:
  // made: every entry of the run directory, each before what it holds.
  RemovedOnASignal(const fs::path& dir, const std::vector<fs::path>& made) {
    std::vector<fs::path> entries{dir};
    entries.insert(entries.end(), made.begin(), made.end());
    for (const char* name :
         {"dosbox.conf", "dosbox.log", "RUN/QORMRUN.ERR", "RUN/QORMRUN.RET", "RUN/QORMRUN.RUN"})
      entries.push_back(dir / name);
    for (const fs::path& e : entries) bytes_.append(e.native()).push_back('\0');
    g_runEntries.bytes = bytes_.data();
    g_runEntries.size = bytes_.size();
    process::setRunCleanup(removeRunEntries);
  }
  ~RemovedOnASignal() {
    process::setRunCleanup(nullptr);
    g_runEntries.size = 0;
    g_runEntries.bytes = nullptr;
  }

 private:
  std::string bytes_;
};

char spareLetter() {
  std::vector<char> mapped = dos::mappedDrives();
  for (char l = 'Y'; l >= 'D'; --l)
    if (std::find(mapped.begin(), mapped.end(), l) == mapped.end()) return l;
  return 0;
}

// The drives DOSBox gets: every ready drive of the map but DOSBox's own.
std::vector<char> drivesToMount() {
  std::vector<char> drives;
  for (char d : dos::mappedDrives())
    if (d != kDosBoxDrive && dos::isReady(d)) drives.push_back(d);
  return drives;
}

std::string loaderBytes(char letter) {
  std::string bytes(reinterpret_cast<const char*>(kLoader), sizeof kLoader);
  for (std::size_t at : kLoaderLetterAt) bytes[at] = letter;
  return bytes;
}

}  // namespace

// The data the loader reads: the tail as DOS puts it in a PSP, then the path.
std::string loaderData(const std::string& programDosPath, std::string_view tail) {
  std::string_view cut = tail.substr(0, std::min(tail.size(), kMaxDosTail));
  std::string data(kTailBlock, '\0');
  data[0] = static_cast<char>(cut.size());
  data.replace(1, cut.size(), cut);
  data[1 + cut.size()] = '\r';
  return data + programDosPath + '\0';
}

// QORM's settings: the card emulated (and the keys of a terminal taken when
// DOSBox draws there), the drives mounted through the run
// directory's links, every drive's current directory set (the current drive's
// last), the loader run, and DOSBox ended.
std::string configText(const fs::path& dir, const std::vector<char>& drives, char spare) {
  std::string text = "[gus]\ngus=true\n\n";
  // Keys typed in a terminal come as characters, not as the scan codes of a
  // keyboard: DOSBox must map them itself or the DOS program gets none. They
  // are laid out by the terminal already, and handed to DOSBox as the keys of
  // a US keyboard (dosbox_in_terminal.cpp): a layout of DOS's own on top
  // would make other characters of them.
  if (drawsInTerminal()) text += "[sdl]\nusescancodes=false\n\n[dos]\nkeyboardlayout=none\n\n";
  text += "[autoexec]\n@echo off\n";
  for (char d : drives)
    text += std::string("mount ") + d + " \"" + (dir / std::string(1, d)).string() + "\"\n";
  text += std::string("mount ") + spare + " \"" + (dir / "RUN").string() + "\"\n";
  const char current = dos::currentDrive();
  auto enter = [&](char d) {
    text += std::string(1, d) + ":\n";
    if (std::optional<std::string> cwd = dos::currentDir(d)) text += "cd " + batchLiteral(*cwd) + "\n";
  };
  for (char d : drives)
    if (d != current) enter(d);
  if (std::find(drives.begin(), drives.end(), current) != drives.end()) enter(current);
  text += std::string("cls\n") + spare + ":\\QORMRUN.COM\nexit\n";
  return text;
}

namespace {

// The reason DOSBox gave for stopping before it ran anything.
std::optional<std::string> dosboxError(const std::string& log) {
  constexpr std::string_view kMark = "Exit to error: ";
  std::size_t at = log.find(kMark);
  if (at == std::string::npos) return std::nullopt;
  std::size_t from = at + kMark.size();
  std::string reason = log.substr(from, log.find('\n', from) - from);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
  return reason;
}

// The last line DOSBox, or a library of its, wrote to the log, as it can
// stand in a line of QORM's (control characters dropped, cut at 160): what a
// DOSBox that failed without its own reason last said ("Error opening
// terminal: xterm-kitty."). Empty when it wrote nothing.
std::string lastLogLine(const std::string& log) {
  constexpr std::size_t kMaxLine = 160;
  const std::size_t end = log.find_last_not_of("\r\n ");
  if (end == std::string::npos) return "";
  const std::size_t newline = log.rfind('\n', end);
  const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
  std::string line;
  for (char c : std::string_view(log).substr(start, end + 1 - start))
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f && line.size() < kMaxLine) line += c;
  return line;
}

struct Binary {
  std::string path;
  std::optional<std::string> problem;
};

Binary dosboxBinary(const std::string& program, const std::string& searchPath) {
  std::string named = nonEmptyEnv("QORM_DOSBOX");
  if (!named.empty()) {
    if (access(named.c_str(), X_OK) == 0) return {named, std::nullopt};
    return {"", program + " is a DOS program; QORM_DOSBOX names " + named + ", which cannot be run"};
  }
  std::string found = findOnPath("dosbox", searchPath);
  if (found.empty()) return {"", program + " is a DOS program; install dosbox to run it"};
  return {found, std::nullopt};
}

// DOSBox's messages go to the log, and it reads nothing from the terminal,
// unless it draws its screen there: then it keeps the terminal, and the
// library preloaded from a memory file sends what it prints on stdout to the
// log and hands it the keys typed (no file beside the programs is needed, and
// a temporary directory mounted noexec does not matter). Without that file
// DOSBox still runs, its messages on the picture and its keys as SDL gives
// them. The descriptors are closed by the caller.
struct Output {
  int in = -1;
  int out = -1;
  int library = -1;
};

int inTerminalLibrary() {
  int fd = memfd_create("qorm-dosbox-in-terminal", MFD_CLOEXEC);
  if (fd < 0) return -1;
  const auto* bytes = reinterpret_cast<const char*>(kDosBoxInTerminalLibrary);
  for (std::size_t done = 0; done < kDosBoxInTerminalLibrarySize;) {
    ssize_t n = ::write(fd, bytes + done, kDosBoxInTerminalLibrarySize - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return fd;
}

void preloadInTerminalLibrary(int fd, Start& start) {
  std::string preload = "/proc/self/fd/" + std::to_string(fd);
  if (std::optional<std::string> theirs = start.environment.get("LD_PRELOAD"); theirs && !theirs->empty())
    preload += ":" + *theirs;
  start.environment.set("LD_PRELOAD", preload);
  start.keep.push_back(fd);
}

Output openOutput(const fs::path& log, Start& start) {
  const bool inTerminal = drawsInTerminal();
  Output o{open("/dev/null", O_RDONLY | O_CLOEXEC), open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)};
  if (o.out >= 0) {
    start.redirect.emplace_back(o.out, STDERR_FILENO);
    if (!inTerminal) start.redirect.emplace_back(o.out, STDOUT_FILENO);
  }
  if (o.in >= 0 && !inTerminal) start.redirect.emplace_back(o.in, STDIN_FILENO);
  if (o.out >= 0 && inTerminal) {
    o.library = inTerminalLibrary();
    if (o.library >= 0) preloadInTerminalLibrary(o.library, start);
  }
  return o;
}

void closeOutput(const Output& o) {
  for (int fd : {o.in, o.out, o.library})
    if (fd >= 0) close(fd);
}

// How the run went, from what DOSBox and the loader left: DOSBox's own
// reason, the loader's start error, the program's return code, DOSBox closed
// while the program ran (its window closed, Ctrl+C on the terminal: SDL ends
// DOSBox normally for both), or none of them (DOSBox ended before the loader
// ran the program).
DosBoxRun outcome(const std::string& program, const std::string& dosbox, int waitStatus, const fs::path& dir) {
  const std::string log = readAll(dir / "dosbox.log");
  if (std::optional<std::string> reason = dosboxError(log))
    return {"DOSBox could not run " + program + ": " + *reason};
  const std::string err = readAll(dir / "RUN" / "QORMRUN.ERR");
  if (!err.empty())
    return {"DOSBox could not start " + program + ": " + dosErrorText(static_cast<unsigned char>(err[0]))};
  const std::string ret = readAll(dir / "RUN" / "QORMRUN.RET");
  if (!ret.empty()) return {std::nullopt, static_cast<unsigned char>(ret[0])};
  if (WIFSIGNALED(waitStatus)) return {"DOSBox ended abnormally while running " + program};
  const bool started = !readAll(dir / "RUN" / "QORMRUN.RUN").empty();
  const int status = WEXITSTATUS(waitStatus);
  if (started && status == 0) return {std::nullopt, kClosedStatus, true};
  std::string failure = "DOSBox (" + dosbox + ") ended with exit status " + std::to_string(status) +
                        (started ? " while it ran " : " before it ran ") + program;
  if (const std::string said = lastLogLine(log); status != 0 && !said.empty())
    failure += ": " + said;
  return {failure};
}

}  // namespace

DosBoxRun runInDosBox(const std::string& programDosPath, std::string_view tail, const DosBoxStart& start) {
  Binary binary = dosboxBinary(programDosPath, start.hostSearchPath);
  if (binary.problem) return {binary.problem};
  if (!hasDisplay())
    return {programDosPath + " is a DOS program; DOSBox needs a display (DISPLAY, or SDL_VIDEODRIVER)"};
  std::string userConf = nonEmptyEnv("QORM_DOSBOX_CONF");
  if (!userConf.empty() && access(userConf.c_str(), R_OK) != 0)
    return {"QORM_DOSBOX_CONF names " + userConf + ", which cannot be read"};
  if (programDosPath.size() > kMaxProgramPath)
    return {"Cannot run " + programDosPath + " in DOSBox: the path is too long for DOS"};
  const char spare = spareLetter();
  if (spare == 0) return {"Cannot run " + programDosPath + " in DOSBox: no drive letter is left for its loader"};

  const std::vector<char> drives = drivesToMount();
  std::vector<std::string> aliased = aliasedPaths(programDosPath, tail);
  std::erase_if(aliased, [&](const std::string& p) {
    return std::find(drives.begin(), drives.end(), p[0]) == drives.end();
  });
  RunDirectory dir;
  std::vector<fs::path> made;
  DriveViews views;
  bool prepared = dir.ok() && mkdir((dir.path() / "RUN").c_str(), 0700) == 0;
  if (prepared) made.push_back(dir.path() / "RUN");
  prepared = prepared && views.build(dir.path(), aliased);
  made.insert(made.end(), views.made().begin(), views.made().end());
  for (char d : drives) {
    if (!prepared || views.hasView(d)) continue;
    prepared = symlink(dos::driveRoot(d).c_str(), (dir.path() / std::string(1, d)).c_str()) == 0;
    made.push_back(dir.path() / std::string(1, d));
  }
  const fs::path conf = dir.path() / "dosbox.conf";
  prepared = prepared && writeAll(dir.path() / "RUN" / "QORMRUN.COM", loaderBytes(spare)) &&
             writeAll(dir.path() / "RUN" / "QORMRUN.DAT", loaderData(programDosPath, tail)) &&
             writeAll(conf, configText(dir.path(), drives, spare));
  made.insert(made.end(), {dir.path() / "RUN" / "QORMRUN.COM", dir.path() / "RUN" / "QORMRUN.DAT"});
  if (!prepared)
    return {"Cannot run " + programDosPath + " in DOSBox: its temporary files cannot be written (" +
            std::strerror(errno) + ")"};

  Start dosbox;
  dosbox.args.push_back(binary.path);
  dosbox.environment = start.environment;
  if (!userConf.empty()) dosbox.args.insert(dosbox.args.end(), {"-conf", userConf});
  dosbox.args.insert(dosbox.args.end(), {"-conf", conf.string()});
  const fs::path log = dir.path() / "dosbox.log";
  const Output output = openOutput(log, dosbox);
  if (start.starting) start.starting(programDosPath + " runs in DOSBox");
  RemovedOnASignal removedOnASignal(dir.path(), made);
  SpawnResult r = spawnAndWait(dosbox);
  closeOutput(output);
  views.returnNewFiles();
  if (!r.started) return {"Cannot run DOSBox (" + binary.path + "): " + std::strerror(r.error)};
  return outcome(programDosPath, binary.path, r.waitStatus, dir.path());
}

}  // namespace run
