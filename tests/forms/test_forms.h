#pragma once
// Small forms made for the tests, and a fixture with a fresh headless session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/forms/headless.h"

namespace formtest {

using forms::Align;
using forms::Kind;
using forms::LayoutRow;

// A form declared from rows; clicks are recorded as "Name(index)".
class TestForm : public forms::Form {
 public:
  TestForm(std::string name, const std::vector<LayoutRow>& rows, int width = 40, int height = 12,
           forms::Border border = forms::Border::Single)
      : Form(std::move(name), "Test") {
    SetWidth(width);
    SetHeight(height);
    SetBorderStyle(border);
    declare(rows);
    for (const auto& c : controls()) {
      forms::Control* ctl = c.get();
      ctl->Click = [this, ctl] { clicks.push_back(label(*ctl)); };
    }
  }
  static std::string label(const forms::Control& c) {
    return c.Index() < 0 ? c.Name() : c.Name() + "(" + std::to_string(c.Index()) + ")";
  }
  std::string focusName() const { return focused() ? label(*focused()) : "none"; }
  void Form_Load() override { ++loads; }

  std::vector<std::string> clicks;
  int loads = 0;
};

// A fake drive tree for drive and directory lists: the drives, and each
// directory's subdirectories by its full upper-case DOS path ("C:\MODS").
using DirTree = std::map<std::string, std::vector<std::string>>;
inline void UseFakeDrives(forms::FileSystem& fs, std::vector<char> drives, const DirTree& tree) {
  fs.drives = [drives] { return drives; };
  fs.fullPath = [](const std::string& p) -> std::optional<std::string> {
    std::string up;
    for (char c : p) up.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (up.size() == 2 && up[1] == ':') return up + "\\";
    if (up.size() > 3 && up.back() == '\\') up.pop_back();
    return up;
  };
  fs.subdirs = [&tree](const std::string& p) { return tree.count(p) ? tree.at(p) : std::vector<std::string>{}; };
  fs.dirExists = [&tree](const std::string& p) { return tree.count(p) > 0; };
}

class FormsTest : public ::testing::Test {
 protected:
  forms::HeadlessSession session;
  forms::HeadlessConsole& script() { return session.console; }

  // A box at left, top of width x height casts a one-cell shadow: the column to
  // its right and the row below it, one cell down and one across, keep the
  // characters of before in dark grey on black; the two corners it skips stay.
  struct Area {
    int left, top, width, height;
  };
  void expectShadow(const screen::TextScreen& before, Area b, const char* what) {
    auto shadowed = [&](int col, int row) {
      if (col >= screen::kCols || row >= screen::kRows) return;
      screen::Cell c = session.cell(col, row);
      EXPECT_EQ(c.attr, 0x08) << what << " at " << col << "," << row << "\n"
                              << session.dump();
      EXPECT_EQ(c.ch, before.at(col, row).ch) << what << " at " << col << "," << row;
    };
    for (int row = b.top + 1; row <= b.top + b.height; ++row) shadowed(b.left + b.width, row);
    for (int col = b.left + 1; col < b.left + b.width; ++col) shadowed(col, b.top + b.height);
    for (auto [col, row] : {std::pair{b.left + b.width, b.top}, std::pair{b.left, b.top + b.height}}) {
      if (col >= screen::kCols || row >= screen::kRows) continue;
      EXPECT_EQ(session.cell(col, row), before.at(col, row)) << what << ": corner " << col << "," << row;
    }
  }
};

}  // namespace formtest
