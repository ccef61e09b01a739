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
      if (v.key == key) return &v;
    }
    return nullptr;
  }

  // Removes every variable of that name, whatever its case, and with a value
  // adds NAME=value last.
  void set(std::string_view name, std::string_view value) {
    takeInOutsideChanges();
    const std::string key = upper(name);
    std::size_t before = variables_.size();
    std::erase_if(variables_, [&](const Variable& v) { return v.key == key; });
    if (!value.empty()) variables_.push_back({std::string(name) + "=" + std::string(value), key});
    if (variables_.size() != before || !value.empty()) publish();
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

  // Nothing else runs between these lines and environ's new value, so the
  // array can be rebuilt in place.
  void publish() {
    published_.clear();
    for (Variable& v : variables_) published_.push_back(v.entry.data());
    published_.push_back(nullptr);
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

void unsetNoCase(std::string_view name) { setNoCase(name, ""); }

void setNoCase(std::string_view name, std::string_view value) {
  if (!name.empty()) table().set(name, value);
}

std::vector<std::string_view> environmentEntries() {
  std::vector<std::string_view> entries;
  for (const Variable& v : table().variables()) entries.emplace_back(v.entry);
  return entries;
}

}  // namespace shell::detail
