#pragma once
// The two forms QORMBAS hides, shows and unloads around external programs and
// at the end: the main screen and the emulators screen, by their classes (the
// screens define them). One that is not loaded is left alone (showing it would
// load it and run its start-up).
#include "platform/forms/forms.h"

namespace screens {
class Players;
class Qorm;
}  // namespace screens

namespace core::detail {

template <class F>
forms::Form* LoadedForm() {
  forms::Form* f = forms::Built<F>();
  return f && f->loaded() ? f : nullptr;
}

template <class F>
void HideIfLoaded() {
  if (forms::Form* f = LoadedForm<F>()) f->Hide();
}

template <class F>
void ShowIfLoaded() {
  if (forms::Form* f = LoadedForm<F>()) f->Show();
}

template <class F>
void UnloadIfLoaded() {
  if (forms::Form* f = LoadedForm<F>()) f->Unload();
}

inline screen::TextScreen& Screen() { return forms::Engine::instance().textScreen(); }

}  // namespace core::detail
