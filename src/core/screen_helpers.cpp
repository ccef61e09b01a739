// The small routines every screen shares: cleaning paths, saving the record,
// the "does not exist" messages and centring a form.
#include <optional>

#include "core/qormbas.h"
#include "util/util.h"

namespace core {

// The set is util's, defined once there.
std::string JunkCharSet() { return util::MakeJunkChars(); }

std::string Clean(std::string_view text) { return util::StripChars(text, JunkChars); }

std::string CleanField(config::Field field) { return Clean(config::Config().read(field)); }

namespace {
// The last failure of a save that was reported, until a save succeeds.
std::optional<dos::Status> gSaveFailureShown;

bool sameFailure(const dos::Status& a, const dos::Status& b) { return a.code == b.code && a.hostErrno == b.hostErrno; }
}  // namespace

void SaveConfigOrReport() {
  const dos::Status st = config::SaveConfig();
  gSaveFailureShown = st.ok() ? std::nullopt : std::optional<dos::Status>(st);
  ReportWriteFailure(st, config::kFileName);
}

void SaveConfigReportingOnce() {
  const dos::Status st = config::SaveConfig();
  if (st.ok()) {
    gSaveFailureShown.reset();
    return;
  }
  if (gSaveFailureShown && sameFailure(*gSaveFailureShown, st)) return;
  gSaveFailureShown = st;
  ReportWriteFailure(st, config::kFileName);
}

void LoadConfigOrReport() {
  const dos::Status loaded = config::LoadConfig();
  if (!loaded.ok()) forms::MsgBox(std::string("Could not read ") + config::kFileName + ": " + loaded.reason());
}

namespace {

void ReportAndFocus(const std::string& message, forms::Control* focusAfter) {
  forms::MsgBox(message);
  if (focusAfter) focusAfter->SetFocus();
}

}  // namespace

void ReportMissingDirectory(const std::string& path, forms::Control* focusAfter) {
  ReportAndFocus("Directory " + path + " does not exist!", focusAfter);
}

void ReportMissingFile(const std::string& path, forms::Control* focusAfter) {
  ReportAndFocus(path + " does not exist!", focusAfter);
}

}  // namespace core
