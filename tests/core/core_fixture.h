#pragma once
// A small world for the core routines: drives C: and D: on a directory of the
// test's own (its name fixed by the test's name, so a death test's re-run
// child finds the same place), a headless console, a swap kernel that records
// what it was asked to run, and stand-ins for the two screens the core
// routines hide, show and unload.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/dos/dos.h"
#include "platform/forms/forms.h"
#include "platform/forms/headless.h"
#include "platform/swap/swap.h"

namespace coretest {

namespace fs = std::filesystem;

}  // namespace coretest

// The main screen and the emulators screen as the core routines know them: by
// their classes. These empty forms take their place here.
namespace screens {
class Players : public forms::Form {
 public:
  Players() : Form("Players", "Players") {}
};
class Qorm : public forms::Form {
 public:
  Qorm() : Form("Qorm", "Qorm") {}
};
}  // namespace screens

namespace coretest {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(QORM_CORE_TEST_TMP) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "c" / "QORM");
    fs::create_directories(root_ / "d");
    ASSERT_TRUE(dos::configureDrives("C=" + (root_ / "c").string() + ";D=" + (root_ / "d").string()).ok());
    ASSERT_TRUE(dos::setCurrentDrive('C').ok());
    ASSERT_TRUE(dos::changeDir("C:\\QORM").ok());
    session_ = std::make_unique<forms::HeadlessSession>();
    session_->engine().colors.desktopChar = 0;  // as the main screen's start-up sets it
    config::Config() = config::ConfigRecord{};
    swap::setRunHook([this](const swap::RunRequest& r) {
      runs.push_back(r);
      if (duringRun) duringRun(r);
      return nextResult;
    });
  }

  void TearDown() override {
    swap::setRunHook(nullptr);
    session_.reset();
    std::error_code ignored;
    fs::current_path(QORM_CORE_TEST_TMP, ignored);
    fs::remove_all(root_, ignored);
  }

  forms::HeadlessConsole& console() { return session_->console; }
  screen::TextScreen& textScreen() { return session_->engine().textScreen(); }

  // The run's stand-in screen F, loaded and shown.
  template <class F>
  forms::Form& showForm() {
    F& form = forms::Get<F>();
    form.Show();
    return form;
  }

  // Host path of a DOS path on C: or D: ("C:\DMP\DMP.EXE").
  fs::path host(const std::string& dosPath) const {
    std::string rest = dosPath.substr(3);
    for (char& ch : rest)
      if (ch == '\\') ch = '/';
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);  // keep it below the drive
    return root_ / std::string(1, static_cast<char>(std::tolower(dosPath[0]))) / rest;
  }

  void makeFile(const std::string& dosPath, const std::string& bytes = "x") {
    fs::create_directories(host(dosPath).parent_path());
    std::ofstream(host(dosPath), std::ios::binary) << bytes;
  }

  std::string readHost(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The text of a row of the last frame the console was shown.
  std::string frameRow(int row) const { return session_->console.frame().rowText(row); }

  bool frameContains(const std::string& text) const {
    for (int row = 0; row < screen::kRows; ++row)
      if (frameRow(row).find(text) != std::string::npos) return true;
    return false;
  }

  // Queues the key that closes a message box, checking first that it shows text.
  void expectMessageThenOk(const std::string& text) {
    console()
        .then([this, text] { EXPECT_TRUE(frameContains(text)) << "no message \"" << text << "\""; })
        .key(term::kKeyReturn);
  }

  // The same inside a death test's child, where a failed expectation would not
  // reach the parent: a missing message ends the child with code 5 instead.
  void exitUnlessMessageThenOk(const std::string& text) {
    console()
        .then([this, text] {
          if (!frameContains(text)) std::_Exit(5);
        })
        .key(term::kKeyReturn);
  }

  std::vector<swap::RunRequest> runs;
  swap::RunResult nextResult;
  std::function<void(const swap::RunRequest&)> duringRun;
  fs::path root_;

 private:
  std::unique_ptr<forms::HeadlessSession> session_;
};

}  // namespace coretest
