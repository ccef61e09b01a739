#pragma once
// A small drive tree for main-screen tests: C: and D: on temporary host
// directories, the program in C:\QORM with a splash image, a configuration
// record written as QORM.DAT, and the launcher's runs recorded instead of run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "core/qormbas.h"
#include "platform/dos/dos.h"
#include "platform/forms/headless.h"
#include "platform/swap/swap.h"
#include "screens/players.h"

namespace players_test {

namespace fs = std::filesystem;

// A full-screen image whose top row starts with text.
inline std::string ScreenImageBytes(const std::string& text) {
  std::string image = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  for (int i = 0; i < 2000; ++i) {
    image += i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : ' ';
    image += '\x1F';
  }
  return image;
}

inline std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteHost(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The 64 bytes a field holds after the storing rule.
inline std::string Padded(const std::string& value) {
  std::string s = value.substr(0, config::kFieldLength);
  s.resize(config::kFieldLength, ' ');
  return s;
}

class PlayersTest : public ::testing::Test {
 protected:
  // Death tests re-run the test in a fresh process (so no state of earlier tests
  // leaks into an exit); the child finds the parent's tree through this variable.
  static constexpr const char* kRootVariable = "QORM_PLAYERS_TEST_ROOT";

  void SetUp() override {
    if (const char* inherited = std::getenv(kRootVariable)) {
      root = inherited;
    } else {
      root = fs::temp_directory_path() /
             ("qorm-players-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
      fs::remove_all(root);
      ownsRoot = true;
      setenv(kRootVariable, root.c_str(), 1);
    }
    fs::create_directories(C("QORM"));
    fs::create_directories(D());
    ASSERT_TRUE(dos::configureDrives("C=" + C().string() + ";D=" + D().string() + ";E=" +
                                     (root / "missing").string())
                    .ok());
    ASSERT_TRUE(dos::setCurrentDrive('C').ok());
    ASSERT_TRUE(dos::changeDir("C:\\QORM").ok());
    WriteHost(C("QORM/QORM1.DAT"), ScreenImageBytes("SPLASH"));
    WriteHost(C("QORM/QORM4.DAT"), ScreenImageBytes("ABOUT-SCREEN"));

    config::Config() = config::ConfigRecord{};
    core::QueueCount = 0;
    core::SetPlayerIndex = 0;
    core::PlayerPath.clear();
    swap::setRunHook([this](const swap::RunRequest& r) {
      runs.push_back(r);
      return swap::RunResult{};
    });
  }

  void TearDown() override {
    swap::setRunHook(nullptr);
    if (ownsRoot) {
      unsetenv(kRootVariable);
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  }

  fs::path C(const std::string& rel = "") const { return rel.empty() ? root / "c" : root / "c" / rel; }
  fs::path D(const std::string& rel = "") const { return rel.empty() ? root / "d" : root / "d" / rel; }

  // Writes QORM.DAT in C:\QORM from field values and the chosen player.
  void WriteConfig(std::initializer_list<std::pair<config::Field, std::string>> fields, int16_t chosen) {
    config::ConfigRecord r;
    for (const auto& [f, v] : fields) r.store(f, v);
    r.setChosenPlayer(chosen);
    WriteHost(C("QORM/QORM.DAT"), std::string(reinterpret_cast<const char*>(r.bytes), config::kRecordLength));
  }

  void Touch(const fs::path& p, const std::string& bytes = "x") { WriteHost(p, bytes); }

  // An executable stand-in, so the launcher's file check finds it.
  void Program(const fs::path& p) { Touch(p, "#!/bin/sh\n"); }

  std::string StoredField(config::Field f) const {
    return ReadHost(C("QORM/QORM.DAT")).substr(static_cast<size_t>(f) * config::kFieldLength, config::kFieldLength);
  }
  int StoredPlayer() const {
    std::string bytes = ReadHost(C("QORM/QORM.DAT"));
    return static_cast<int16_t>(static_cast<uint8_t>(bytes.at(2304)) | (static_cast<uint8_t>(bytes.at(2305)) << 8));
  }

  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const auto& r : runs) out.push_back(r.command);
    return out;
  }

  // Loads and shows the main screen: its start-up runs.
  void Start() { players.Show(); }

  fs::path root;
  bool ownsRoot = false;
  forms::HeadlessSession session;
  screens::Players& players = forms::Get<screens::Players>();  // the run's one main screen
  std::vector<swap::RunRequest> runs;
};

}  // namespace players_test
