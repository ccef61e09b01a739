// The interpreter's variables. They are this process's environment, which
// programs inherit and getenv reads; but a batch file may SET thousands of
// times, and setenv and unsetenv scan the whole environment on every call
// (the C library also keeps every value it was ever given). So the variables
// live in a table of their own, looked up by their name in capitals, and
// environ is pointed at the table's entries after each change: everyone else
// reads exactly what SET left, in its order. A change made behind the table
// (setenv elsewhere in the process) is taken in before the table's next use.
#include <string>
#include <vector>

#include "platform/shell/io.h"

extern char** environ;

namespace shell::detail {
namespace {

struct Variable {
  std::string entry;  // NAME=value, as environ holds it
  std::string key;    // NAME in capitals; empty for an entry with no '='
};

class Table {
 public:
  const std::vector<Variable>& variables() {
    takeInOutsideChanges();
    return variables_;
  }

  const Variable* find(std::string_view key) {
    for (const Variable& v : variables()) {
      if (!key.empty() && v.key == key) return &v;
    }
    return nullptr;
  }

  void remove(std::string_view key) {
    takeInOutsideChanges();
    if (std::erase_if(variables_, [&](const Variable& v) { return !key.empty() && v.key == key; }) > 0) publish();
  }

  void add(std::string_view name, std::string_view value) {
    takeInOutsideChanges();
    variables_.push_back({std::string(name) + "=" + std::string(value), upper(name)});
    publish();
  }

 private:
  // Whether environ is still the array this table gave it, entry for entry.
  bool published() const {
    if (published_.empty() || environ != published_.data()) return false;
    for (std::size_t i = 0; i < variables_.size(); ++i) {
      if (published_[i] != variables_[i].entry.data()) return false;
    }
    return published_[variables_.size()] == nullptr;
  }

  void takeInOutsideChanges() {
    if (published()) return;
    std::vector<Variable> now;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
      std::string_view entry(*e);
      std::size_t eq = entry.find('=');
      now.push_back({std::string(entry), eq == std::string_view::npos ? std::string() : upper(entry.substr(0, eq))});
    }
    // environ moves to the new strings before the old ones go.
    variables_.swap(now);
    publish();
  }

  void publish() {
    std::vector<char*> entries;
    entries.reserve(variables_.size() + 1);
    for (Variable& v : variables_) entries.push_back(v.entry.data());
    entries.push_back(nullptr);
    published_.swap(entries);
    environ = published_.data();
  }

  std::vector<Variable> variables_;
  std::vector<char*> published_;  // what environ points at: the entries, then a null
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

std::optional<std::string> envLookup(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const Variable* v = table().find(upper(name));
  if (v == nullptr) return std::nullopt;
  return v->entry.substr(v->key.size() + 1);
}

void unsetNoCase(std::string_view name) { table().remove(upper(name)); }

void setNoCase(std::string_view name, std::string_view value) {
  unsetNoCase(name);
  if (!value.empty()) table().add(name, value);
}

std::vector<std::string_view> environmentEntries() {
  std::vector<std::string_view> entries;
  for (const Variable& v : table().variables()) entries.emplace_back(v.entry);
  return entries;
}

}  // namespace shell::detail
