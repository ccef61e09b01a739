#pragma once
// Small pieces the settings dialogs share.
#include <string>

#include "config/config.h"
#include "core/qormbas.h"
#include "platform/forms/forms.h"
#include "util/util.h"

namespace screens {

inline std::string Clean(const std::string& text) { return util::StripChars(text, core::JunkChars); }
inline std::string CleanField(config::Field f) { return Clean(config::Config().read(f)); }

// Writes the record; a failure is shown and the program goes on.
inline void SaveConfigOrReport() { core::ReportWriteFailure(config::SaveConfig(), config::kFileName); }

// "Directory p does not exist!", then the focus back in the box it came from.
inline void ReportMissingDirectory(const std::string& p, forms::Control& box) {
  forms::MsgBox("Directory " + p + " does not exist!");
  box.SetFocus();
}

// The settings dialogs' common look: no border or title bar, bright white on
// dark grey, their title line being a label of their own.
inline void DesignSettingsDialog(forms::Form& f, int width, int height) {
  f.Width = width;
  f.Height = height;
  f.BorderStyle = forms::Border::None;
  f.ForeColor = 15;
  f.BackColor = 8;
}

inline void CentreForm(forms::Form& f) {
  f.Left = (forms::Engine::instance().ScreenWidth() - f.Width) / 2;
  f.Top = (forms::Engine::instance().ScreenHeight() - f.Height) / 2;
}

}  // namespace screens
