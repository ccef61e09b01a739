// Every write of the DOS layer stays inside the drives, through build/dosshell
// /C on a tree whose drive C: holds symbolic links of every kind: dangling
// ones (leading out of the drives and within them), ones to files and
// directories outside every drive, chains of them, and ones into drive D:.
// After each command the whole temporary tree (the drives, the directory
// beside them, the temporary directory) is compared with what it was: nothing
// outside the drive roots is ever created or changed, while a link whose
// target lies inside the drives is written through as before.
#include <gtest/gtest.h>

#include "e2e_shell/dosshell_run.h"
#include "support/e2e_util.h"

namespace {

namespace fs = std::filesystem;
using dosshell_run::Case;
using dosshell_run::Tree;

const std::string kA = "aaa\r\n";

class Containment : public ::testing::Test {
 protected:
  // t/c is C:, t/d is D:, t/out lies outside every drive.
  void Plant() {
    fs::remove_all(t());
    dosshell_run::WriteTree(t(), {{"c/A.TXT", kA}, {"c/SUB/B.TXT", "bee"}, {"d/F.TXT", "dee"}, {"out/F.TXT", "outside"}, {"out/B.TXT", "outside bee"}, {"tmp/", ""}});
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> links = {
        {"DANGLE.TXT", (t() / "out/NEW.TXT").string()},  // leads nowhere, out of the drives
        {"DANGIN.TXT", (t() / "c/NONE.TXT").string()},   // leads nowhere, inside
        {"DANGREL.TXT", "../out/REL.TXT"},               // leads nowhere, relative, out
        {"OUTF.TXT", (t() / "out/F.TXT").string()},      // an existing file outside
        {"CHAIN.TXT", "OUTF.TXT"},                       // a link to that link
        {"DF.TXT", (t() / "d/F.TXT").string()},          // a file on drive D:
        {"HOP.TXT", "DF.TXT"},                           // a link to that link
        {"REL.TXT", "A.TXT"},                            // a file beside it
        {"LOOP.TXT", "LOOP.TXT"},                        // a link to itself
    };
    // clang-format on
    for (const auto& [name, to] : links) fs::create_symlink(to, t() / "c" / name);
    fs::create_directory_symlink(t() / "out", t() / "c/OUTDIR");
    fs::create_directory_symlink(t() / "d", t() / "c/DDIR");
    fs::create_directory_symlink(t() / "out/NODIR", t() / "c/DANGDIR");
  }

  dosshell_run::Result Run(const Case& c, const dosshell_run::Midway* midway = nullptr) {
    return dosshell_run::Run(DOSSHELL_BIN, t() / "c", "C=" + (t() / "c").string() + ";D=" + (t() / "d").string(),
                             c.line, c.input, {"TMPDIR=" + (t() / "tmp").string()}, midway);
  }

  void Expect(const Case& c, const Tree& before, const dosshell_run::Result& r) {
    EXPECT_EQ(r.out, c.out) << c.line;
    EXPECT_EQ(dosshell_run::ReadTree(t()), dosshell_run::Changed(before, c.changes)) << c.line;
  }

  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      Plant();
      const Tree before = dosshell_run::ReadTree(t());
      Expect(c, before, Run(c));
    }
  }

  fs::path t() const { return dir_.path() / "t"; }

  e2e::TempDir dir_{"qorm-contain"};
};

const std::string kNoCopy = "        0 file(s) copied\r\n";
const std::string kOneCopy = "        1 file(s) copied\r\n";

TEST_F(Containment, WritesThroughLinksNeverLeaveTheDrives) {
  // clang-format off
  RunCases({
      // Links that lead nowhere are not made into files.
      {"ECHO x > DANGLE.TXT", "File creation error\r\n", {}},
      {"ECHO x >> DANGLE.TXT", "File creation error\r\n", {}},
      {"ECHO x > dangle.txt", "File creation error\r\n", {}},
      {"ECHO x > DANGIN.TXT", "File creation error\r\n", {}},
      {"ECHO x > DANGREL.TXT", "File creation error\r\n", {}},
      {"ECHO x > LOOP.TXT", "File creation error\r\n", {}},
      {"COPY A.TXT DANGLE.TXT", "File creation error\r\n" + kNoCopy, {}},
      {"COPY A.TXT+A.TXT DANGLE.TXT", "File creation error\r\n" + kNoCopy, {}},
      {"TYPE A.TXT | SORT > DANGLE.TXT", "File creation error\r\n", {}},
      {"ECHO x > DANGDIR\\G.TXT", "File creation error\r\n", {}},
      {"MD DANGDIR", "Unable to create directory\r\n", {}},
      {"MD DANGLE.TXT", "Unable to create directory\r\n", {}},
      {"REN A.TXT DANGLE.TXT", "Duplicate file name or file not found\r\n", {}},
      // Links to files and directories outside every drive are not written through.
      {"ECHO x > OUTF.TXT", "File creation error\r\n", {}},
      {"ECHO x >> OUTF.TXT", "File creation error\r\n", {}},
      {"ECHO x > CHAIN.TXT", "File creation error\r\n", {}},
      {"COPY A.TXT OUTF.TXT", "Access denied\r\n" + kNoCopy, {}},
      {"COPY A.TXT OUTDIR", "Access denied\r\n" + kNoCopy, {}},
      {"COPY A.TXT OUTDIR\\NEW.TXT", "Access denied\r\n" + kNoCopy, {}},
      {"ECHO x > OUTDIR\\NEW.TXT", "File creation error\r\n", {}},
      {"MD OUTDIR\\SUB", "Unable to create directory\r\n", {}},
      {"REN OUTDIR\\F.TXT G.TXT", "Duplicate file name or file not found\r\n", {}},
      {"DEL OUTDIR\\F.TXT", "Access denied - OUTDIR\\F.TXT\r\n", {}},
      // Removing or renaming a link changes the link, never its file.
      {"DEL OUTF.TXT", "", {{"c/OUTF.TXT@", std::nullopt}}},
      {"REN OUTF.TXT G.TXT", "", {{"c/OUTF.TXT@", std::nullopt}, {"c/G.TXT@", (t() / "out/F.TXT").string()}}},
      // Links whose files lie inside the drives work as before.
      {"ECHO x > DF.TXT", "", {{"d/F.TXT", "x \r\n"}}},
      {"ECHO x >> HOP.TXT", "", {{"d/F.TXT", "deex \r\n"}}},
      {"ECHO x >> REL.TXT", "", {{"c/A.TXT", kA + "x \r\n"}}},
      {"COPY A.TXT DF.TXT", "Overwrite C:\\DF.TXT (Yes/No/All)?Y\r\n" + kOneCopy, {{"d/F.TXT", kA}}, "y"},
      {"COPY A.TXT DDIR", kOneCopy, {{"d/A.TXT", kA}}},
      {"ECHO x > DDIR\\NEW.TXT", "", {{"d/NEW.TXT", "x \r\n"}}},
      {"MD DDIR\\SUB", "", {{"d/SUB/", ""}}},
      {"TYPE A.TXT | SORT > DF.TXT", "", {{"d/F.TXT", kA}}},
  });
  // clang-format on
}

// A link swapped in while COPY asks whether to overwrite, after the
// destination was looked up and before it is written: the file named at the
// question, or the directory it lay in, gives way to a link out of the drives.
TEST_F(Containment, ALinkSwappedInDuringTheWriteIsNotFollowed) {
  struct Swap {
    Case c;
    std::function<void()> act;
  };
  // clang-format off
  const std::vector<Swap> swaps = {
      {{"COPY A.TXT SUB\\B.TXT", "Overwrite C:\\SUB\\B.TXT (Yes/No/All)?Y\r\nAccess denied\r\n" + kNoCopy,
        {{"c/SUB/B.TXT", std::nullopt}, {"c/SUB/B.TXT@", (t() / "out/B.TXT").string()}}, "y"},
       [&] {
         fs::create_symlink(t() / "out/B.TXT", t() / "c/SUB/NEXT");
         fs::rename(t() / "c/SUB/NEXT", t() / "c/SUB/B.TXT");
       }},
      {{"COPY A.TXT SUB\\B.TXT", "Overwrite C:\\SUB\\B.TXT (Yes/No/All)?Y\r\n" + kOneCopy,
        {{"c/SUB/", std::nullopt}, {"c/SUB/B.TXT", std::nullopt}, {"c/OLD/B.TXT", kA},
         {"c/SUB@", (t() / "out").string()}},
        "y"},
       [&] {
         fs::rename(t() / "c/SUB", t() / "c/OLD");
         fs::create_directory_symlink(t() / "out", t() / "c/SUB");
       }},
  };
  // clang-format on
  for (const Swap& s : swaps) {
    Plant();
    const Tree before = dosshell_run::ReadTree(t());
    const dosshell_run::Midway midway{"(Yes/No/All)?", s.act};
    Expect(s.c, before, Run(s.c, &midway));
  }
}

// The devices DOS has in every directory, with or without an extension: what
// is written to them goes nowhere, reading them ends at once, and no file of
// their name is ever made. COM5 and LPT4 are no devices of DOS's.
TEST_F(Containment, DeviceNamesAreDevicesInEveryDirectory) {
  // clang-format off
  RunCases({
      {"ECHO x > PRN", "", {}},
      {"ECHO x > prn.txt", "", {}},
      {"ECHO x > PRN:", "", {}},
      {"ECHO x >> AUX", "", {}},
      {"ECHO x > COM1", "", {}},
      {"ECHO x > COM4.LOG", "", {}},
      {"ECHO x > LPT1", "", {}},
      {"ECHO x > LPT3", "", {}},
      {"ECHO x > CLOCK$", "", {}},
      {"ECHO x > SUB\\LPT2", "", {}},
      {"ECHO x > C:\\SUB\\AUX.DAT", "", {}},
      {"ECHO x > NODIR\\PRN", "File creation error\r\n", {}},
      {"TYPE A.TXT | SORT > LPT1", "", {}},
      {"COPY A.TXT PRN", kOneCopy, {}},
      {"COPY A.TXT SUB\\COM2.TXT", kOneCopy, {}},
      {"COPY A.TXT+A.TXT LPT2", "A.TXT\r\nA.TXT\r\n" + kOneCopy, {}},
      {"TYPE AUX", "", {}},
      {"SORT < COM1", "", {}},
      {"IF EXIST SUB\\PRN ECHO yes", "yes\r\n", {}},
      {"MD PRN", "Unable to create directory\r\n", {}},
      {"MD SUB\\LPT1.DIR", "Unable to create directory\r\n", {}},
      {"REN A.TXT AUX", "Duplicate file name or file not found\r\n", {}},
      {"ECHO x > COM5", "", {{"c/COM5", "x \r\n"}}},
      {"ECHO x > LPT4", "", {{"c/LPT4", "x \r\n"}}},
  });
  // clang-format on
}

}  // namespace
