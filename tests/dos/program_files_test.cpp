// The program's own files: the start directory's copy wins over the installed
// one, the installed one serves when the start directory has none, and only a
// plain name is looked up among the installed files.
#include <cstdlib>

#include "drive_tree.h"

namespace {

class ProgramFiles : public DriveTree {
 protected:
  void SetUp() override {
    DriveTree::SetUp();
    file("c/QORM/.keep");
    file("installed/QORM1.DAT", "installed splash");
    file("installed/QORM4.DAT", "installed about");
    setenv("QORM_DATADIR", (top / "installed").c_str(), 1);
    ASSERT_TRUE(dos::setCurrentDrive('C').ok());
    ASSERT_TRUE(dos::changeDir("C:\\QORM").ok());
  }
  void TearDown() override {
    unsetenv("QORM_DATADIR");
    DriveTree::TearDown();
  }
  std::string read(const char* name) {
    std::string bytes;
    return dos::readProgramFile(name, bytes).ok() ? bytes : "<none>";
  }
};

TEST_F(ProgramFiles, TheStartDirectorysCopyWinsOverTheInstalledOne) {
  file("c/QORM/QORM1.DAT", "own splash");
  EXPECT_EQ(read("QORM1.DAT"), "own splash");
  EXPECT_EQ(read("QORM4.DAT"), "installed about");
  EXPECT_TRUE(dos::programFileExists("QORM4.DAT"));
}

TEST_F(ProgramFiles, WhatNeitherPlaceHoldsIsNotFound) {
  EXPECT_FALSE(dos::programFileExists("QORM9.DAT"));
  std::string bytes;
  EXPECT_EQ(dos::readProgramFile("QORM9.DAT", bytes).code, dos::kFileNotFound);
}

TEST_F(ProgramFiles, OnlyPlainNamesReachTheInstalledDirectory) {
  file("secret.txt", "outside");
  for (const char* name : {"../secret.txt", "..\\secret.txt", "C:SECRET.TXT", "..", "."})
    EXPECT_FALSE(dos::programFileExists(name)) << name;
}

TEST_F(ProgramFiles, WithoutAnInstalledDirectoryOnlyTheStartDirectoryCounts) {
  unsetenv("QORM_DATADIR");
  EXPECT_FALSE(dos::programFileExists("QORM1.DAT"));
  file("c/QORM/QORM1.DAT", "own splash");
  EXPECT_EQ(read("QORM1.DAT"), "own splash");
}

}  // namespace
