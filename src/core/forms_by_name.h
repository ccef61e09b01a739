#pragma once
// The forms QORMBAS touches are reached by name; one that is not loaded is
// left alone (showing it would load it and run its start-up).
#include <string>
#include <string_view>

#include "platform/forms/forms.h"

namespace core::detail {

inline forms::Form* LoadedForm(std::string_view name) {
  forms::Form* f = forms::Engine::instance().form(name);
  return f && f->loaded() ? f : nullptr;
}

inline void HideIfLoaded(std::string_view name) {
  if (forms::Form* f = LoadedForm(name)) f->Hide();
}

inline void ShowIfLoaded(std::string_view name) {
  if (forms::Form* f = LoadedForm(name)) f->Show();
}

inline void UnloadIfLoaded(std::string_view name) {
  if (forms::Form* f = LoadedForm(name)) f->Unload();
}

inline screen::TextScreen& Screen() { return forms::Engine::instance().textScreen(); }

}  // namespace core::detail
