// build/qorm-screenshot: the main screen as QORM shows it, drawn by the real
// form in the headless driver on a small fixed drive tree, written as SVG.
//
//   qorm-screenshot IMAGE-DIR OUT.svg
//
// IMAGE-DIR holds the built QORM1.DAT and QORM4.DAT. The drive tree is made in
// a temporary directory and removed again; the picture shows only DOS paths,
// so it is the same on every machine.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/config.h"
#include "platform/dos/dos.h"
#include "platform/forms/headless.h"
#include "platform/swap/swap.h"
#include "screens/players.h"
#include "screenshot/svg_screen.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The tree the picture shows: a few modules of DMP's kinds in C:\MODS.
void MakeTree(const fs::path& c, const fs::path& images) {
  fs::create_directories(c / "QORM");
  for (const char* image : {"QORM1.DAT", "QORM4.DAT"}) fs::copy_file(images / image, c / "QORM" / image);
  for (const char* name : {"SPACEDEB.MOD", "ELYSIUM.MOD", "KNULAKUK.MOD", "UNREAL.S3M", "CTGOBLIN.669",
                           "CATHEDRA.MTM", "SATELL.STM", "Long Song Name.mod"})
    WriteFile(c / "MODS" / name, "module");
  fs::create_directories(c / "MODS" / "MORE");
  fs::create_directories(c / "MIDI");
  fs::create_directories(c / "GUS");

  config::ConfigRecord r;
  r.store(config::DmpPath, "C:\\GUS\\DMP.EXE");
  r.store(config::DmpDefaultDir, "C:\\MODS");
  r.store(config::GusModPath, "C:\\GUS\\GUSMOD.EXE");
  r.setChosenPlayer(0);
  WriteFile(c / "QORM" / config::kFileName, std::string(reinterpret_cast<const char*>(r.bytes), config::kRecordLength));
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "qorm-screenshot: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: qorm-screenshot IMAGE-DIR OUT.svg");
  char pattern[] = "/tmp/qorm-screenshot-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return Fail("cannot make a temporary directory");
  const fs::path root = pattern;
  const fs::path c = root / "c";
  int status = 0;
  try {
    MakeTree(c, argv[1]);
    if (!dos::configureDrives("C=" + c.string()).ok() || !dos::setCurrentDrive('C').ok() ||
        !dos::changeDir("C:\\QORM").ok())
      throw std::runtime_error("the drive tree cannot be used");
    swap::setRunHook([](const swap::RunRequest&) { return swap::RunResult{}; });
    std::string svg;
    {
      forms::HeadlessSession session;
      screens::Players players;
      players.Show();
      svg = screenshot::ToSvg(session.screen(), "QORM's main screen");
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << svg;
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    status = Fail(e.what());
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}
