// The forms engine's core: forms, their life cycle, geometry and tab order,
// the program's forms, and the engine's state and event loops.
#include "platform/forms/forms.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/forms/internal.h"
#include "platform/terminal/console.h"
#include "platform/terminal/key_decoder.h"

namespace forms {

using namespace detail;

namespace detail {

EngineState& state() {
  static EngineState s;
  return s;
}

std::vector<Form*> drawnForms() {
  auto& s = state();
  if (!s.allHidden) return s.zorder;
  std::vector<Form*> out;
  for (Form* f : s.zorder)
    if (std::find(s.covered.begin(), s.covered.end(), f) == s.covered.end()) out.push_back(f);
  return out;
}

char HotText::key() const {
  if (hot < 0) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[static_cast<size_t>(hot)])));
}

HotText parseCaption(std::string_view caption) {
  HotText out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && out.hot < 0) out.hot = static_cast<int>(out.text.size());
    }
    out.text.push_back(caption[i]);
  }
  return out;
}

}  // namespace detail

std::string LiteralCaption(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out.push_back('&');
    out.push_back(c);
  }
  return out;
}

std::string CaptionText(std::string_view caption) { return detail::parseCaption(caption).text; }

namespace detail {

void fire(const std::function<void()>& handler) {
  if (handler) handler();
}

void fire(Form& f, const Handler<>& menuItemClick) {
  if (menuItemClick) menuItemClick(f, -1);
}

bool hasBorder(const Form& f) { return f.BorderStyle() != Border::None; }
bool hasMenu(const Form& f) { return !f.menu().empty(); }
int clientWidth(const Form& f) { return f.Width() - (hasBorder(f) ? 2 : 0); }

std::vector<Control*> tabOrder(const Form& f) {
  std::vector<Control*> out;
  for (const auto& c : f.controls())
    if (c->TabIndex() > 0) out.push_back(c.get());
  std::stable_sort(out.begin(), out.end(),
                   [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
  return out;
}

std::vector<Control*> tabStops(const Form& f) {
  std::vector<Control*> out;
  for (Control* c : tabOrder(f))
    if (c->isTabStop()) out.push_back(c);
  return out;
}

static bool isInside(const Control& c, const Control& frame) {
  for (Control* p = c.container(); p; p = p->container())
    if (p == &frame) return true;
  return false;
}

Control* firstStopInside(const Form& f, const Control& frame) {
  for (Control* c : tabStops(f))
    if (isInside(*c, frame)) return c;
  return nullptr;
}

Control* stopAfter(const Form& f, const Control& c) {
  if (c.TabIndex() > 0) {
    for (Control* next : tabStops(f))
      if (next->TabIndex() > c.TabIndex()) return next;
    return nullptr;
  }
  // Without a tab index: the next control declared after it that is a stop.
  const auto stops = tabStops(f);
  bool after = false;
  for (const auto& next : f.controls()) {
    if (next.get() == &c) {
      after = true;
      continue;
    }
    if (after && std::find(stops.begin(), stops.end(), next.get()) != stops.end()) return next.get();
  }
  return nullptr;
}

}  // namespace detail

// --- Forms --------------------------------------------------------------------

Form::Form(const FormDesign& design, const std::vector<LayoutRow>& layout)
    : CommonProperties(design.caption, 0, 0, design.width, design.height, design.fg, design.bg),
      name_(design.name),
      properties_{*this, {design.border, design.titleBar, design.shadow, design.menu}},
      keyHelp_(design.keyHelp) {
  state().forms.push_back(this);
  declare(layout);
}

Form::Form(std::string name, std::string caption)
    : Form(FormDesign{.name = std::move(name), .caption = std::move(caption)}) {}

Form::~Form() {
  auto& s = state();
  std::erase(s.forms, this);
  std::erase(s.zorder, this);
  std::erase(s.covered, this);
  if (s.menu.form == this) s.menu = {};
  if (s.dropped && &s.dropped->form() == this) s.dropped = nullptr;
  if (s.held.form == this) s.held = {};
  if (s.lastPress.control && &s.lastPress.control->form() == this) s.lastPress = {};
  if (s.pressBefore.control && &s.pressBefore.control->form() == this) s.pressBefore = {};
}

namespace {

// An array's row as one row per element: element i sits i steps further on,
// takes the i-th tab stop after the first and its own caption.
std::vector<LayoutRow> elementRows(const LayoutRow& row) {
  std::vector<LayoutRow> out;
  const Elements& e = row.index;
  for (int i = 0; i < e.count; ++i) {
    LayoutRow r = row;
    r.index = Elements(e.first + i);
    r.caption = Captions(row.caption.of(i));
    r.left += i * e.colStep;
    r.top += i * e.rowStep;
    if (r.tabIndex > 0) r.tabIndex += i;
    out.push_back(r);
  }
  return out;
}

// A misspelt control name is a programming error: stop with a clear report.
[[noreturn]] void noSuchControl(const Form& f, std::string_view name, int index) {
  std::fprintf(stderr, "forms: form %s has no control %.*s(%d)\n", f.Name().c_str(), static_cast<int>(name.size()),
               name.data(), index);
  std::abort();
}

// Design values a kind of control takes from its row beyond what its class
// reads: a text box's caption column is its Text (it has no caption of its
// own), and an option button may be the one chosen.
void setDesignValues(Control&, const LayoutRow&) {}
void setDesignValues(TextBox& box, const LayoutRow& row) {
  if (const char* text = row.caption.of(0)) box.SetText(text);
  box.SetCaption("");
}
void setDesignValues(OptionButton& button, const LayoutRow& row) {
  if (row.options.chosen == row.index.first) button.SetValue(-1);
}

}  // namespace

void detail::wrongFormClass(const Form& form) {
  std::fprintf(stderr, "forms: an event procedure of another form class was to run on form %s\n",
               form.Name().c_str());
  std::abort();
}

void Form::declare(const std::vector<LayoutRow>& rows) {
  // The class of each kind of control, in the order of Kind.
  // clang-format off
  static constexpr std::array<void (Form::*)(const LayoutRow&), 9> kMakers = {
      &Form::make<CommandButton>, &Form::make<OptionButton>, &Form::make<CheckBox>,
      &Form::make<ListBox>,       &Form::make<DriveList>,    &Form::make<DirList>,
      &Form::make<Frame>,         &Form::make<Label>,        &Form::make<TextBox>,
  };
  // clang-format on
  static_assert(static_cast<size_t>(Kind::TextBox) + 1 == kMakers.size());
  for (const LayoutRow& arrayRow : rows)
    for (const LayoutRow& row : elementRows(arrayRow)) (this->*kMakers.at(static_cast<size_t>(row.kind)))(row);
}

template <class T>
void Form::make(const LayoutRow& row) {
  auto made = std::make_unique<T>(*this, row);
  T& c = *made;
  c.container_ = containerOf(row);
  controls_.push_back(std::move(made));
  setDesignValues(c, row);
  const Options& o = row.options;
  bind(c, c.Click, o.click);
  bind(c, c.DblClick, o.dblClick);
  bind(c, c.Change, o.change);
  bind(c, c.KeyDown, o.keyDown);
  bind(c, c.LostFocus, o.lostFocus);
}

Control* Form::containerOf(const LayoutRow& row) const {
  if (!row.container) return nullptr;
  Control* frame = find(row.container);
  if (!frame) {
    std::fprintf(stderr, "forms: %s.%s sits in unknown container %s\n", name_.c_str(), row.name, row.container);
    std::abort();
  }
  return frame;
}

template <class... Args>
void Form::bind(Control& c, std::function<void(Args...)>& slot, const Handler<Args...>& handler) {
  if (!handler) return;
  slot = handler.boundTo(*this, c.Index());
  if (FormClassTest fits = handler.formClassTest()) bound_.push_back({&c, fits});
}

// While the form is being built it is no more than a Form yet, so the test
// waits until its design is taken.
void Form::checkEventProcedures() const {
  for (const Bound& b : bound_) {
    if (b.fits(*this)) continue;
    std::fprintf(stderr, "forms: %s.%s(%d) names an event procedure of another form class\n", name_.c_str(),
                 b.control->Name().c_str(), b.control->Index());
    std::abort();
  }
  for (const MenuItem& title : menu())
    for (const MenuItem& item : title.items) {
      FormClassTest fits = item.Click.formClassTest();
      if (!fits || fits(*this)) continue;
      std::fprintf(stderr, "forms: %s.%s names an event procedure of another form class\n", name_.c_str(),
                   item.name.c_str());
      std::abort();
    }
}

void Form::setMenu(std::vector<MenuItem> titles) { menu() = std::move(titles); }

MenuItem* Form::findMenu(std::string_view name) {
  for (MenuItem& title : menu()) {
    if (title.name == name) return &title;
    for (MenuItem& item : title.items)
      if (item.name == name) return &item;
  }
  return nullptr;
}

Control* Form::find(std::string_view name, int index) const {
  for (const auto& c : controls_)
    if (c->Name() == name && c->Index() == index) return c.get();
  return nullptr;
}

Control* Form::mustFind(std::string_view name, int index) const {
  Control* c = find(name, index);
  if (!c) noSuchControl(*this, name, index);
  return c;
}

Control& Form::ControlNamed(std::string_view name, int index) const {
  for (const auto& c : controls_)
    if (dos::names::equalsNoCase(c->Name(), name) && c->Index() == index) return *c;
  noSuchControl(*this, name, index);
}

void Form::takeDesign() {
  checkEventProcedures();
  DesignHolder::takeDesign();
  for (const auto& c : controls_) c->takeDesign();
  designTaken_ = true;
}

void Form::restoreDesign() {
  DesignHolder::restoreDesign();
  for (const auto& c : controls_) c->restoreDesign();
}

void Form::Load() {
  if (loaded_) return;
  // Each load starts from the form as it was built, as a fresh copy of the form would.
  if (designTaken_) restoreDesign();
  else takeDesign();
  focus_ = nullptr;
  loaded_ = true;
  Form_Load();
}

void Form::Show(bool modal) {
  Load();
  if (!loaded_) return;  // Form_Load unloaded it again
  auto& z = state().zorder;
  std::erase(z, this);
  z.push_back(this);
  shown_ = true;
  if (!focus_ || !focus_->canFocus()) {
    auto stops = tabStops(*this);
    focus_ = stops.empty() ? nullptr : stops.front();
  }
  if (modal) Engine::instance().runUntilUnloaded(*this);
}

void Form::Hide() {
  shown_ = false;
  std::erase(state().zorder, this);
}

void Form::Unload() {
  if (!loaded_) return;
  Hide();
  loaded_ = false;
  focus_ = nullptr;
}

// The form is drawn anew every frame, so clearing concerns the bare text
// screen the program prints on (around external programs, with the form hidden).
void Form::Cls() { state().screen.clear(); }

int Form::clientLeft() const { return Left() + (hasBorder(*this) ? 1 : 0); }
int Form::clientTop() const { return Top() + (hasBorder(*this) ? 1 : 0) + (hasMenu(*this) ? 1 : 0); }

void Form::focusTo(Control* to) {
  Control* from = focus_;
  focus_ = to;
  if (!from || from == to || !from->LostFocus || state().inLostFocus) return;
  // A LostFocus handler that moves the focus again (back to a box whose input it
  // refused) does not start another round of LostFocus.
  state().inLostFocus = true;
  from->LostFocus();
  state().inLostFocus = false;
}

void Form::forget() {
  loaded_ = false;
  shown_ = false;
  focus_ = nullptr;
}

// --- The program's forms --------------------------------------------------------

namespace {
// The program's forms, each under the key of its class.
struct OwnedForm {
  const void* key;
  std::unique_ptr<Form> form;
};
}  // namespace

// They outlive every other static (they are never freed), so a form's
// destructor never runs after the engine's state is gone.
static std::vector<OwnedForm>& ownedForms() {
  static auto* forms = new std::vector<OwnedForm>;
  return *forms;
}

Form* detail::ownedForm(const void* key) {
  for (const OwnedForm& o : ownedForms())
    if (o.key == key) return o.form.get();
  return nullptr;
}

Form& detail::own(const void* key, std::unique_ptr<Form> form) {
  form->takeDesign();  // what its constructor made of it is its design
  ownedForms().push_back({key, std::move(form)});
  return *ownedForms().back().form;
}

// --- Engine -------------------------------------------------------------------

Engine& Engine::instance() {
  static Engine engine;
  return engine;
}

screen::TextScreen& Engine::textScreen() { return state().screen; }

void Engine::reset() {
  auto& s = state();
  for (Form* f : s.forms) f->forget();
  s.zorder.clear();
  // Newest first, so a form built by another's start-up goes before it.
  while (!ownedForms().empty()) ownedForms().pop_back();
  s.allHidden = false;
  s.covered.clear();
  s.overBareScreen = false;
  s.insertMode = true;
  s.clipboard.clear();
  s.inLostFocus = false;
  s.menu = {};
  s.dropped = nullptr;
  s.held = {};
  s.lastPress = s.pressBefore = {};
  s.screen = screen::TextScreen();
  s.screen.clear();
  s.backdrop = screen::TextScreen();
  s.composedVersion = ~0ull;
  colors = Colors();
  fileSystem = dosFileSystem();
}

void Engine::hideAll() {
  state().allHidden = true;
  state().covered = state().zorder;
}
void Engine::showAll() {
  state().allHidden = false;
  state().covered.clear();
}
bool Engine::allHidden() const { return state().allHidden; }
bool Engine::insertMode() const { return state().insertMode; }

Form* Engine::activeForm() const {
  auto drawn = drawnForms();
  return drawn.empty() ? nullptr : drawn.back();
}

// The forms bottom first (the top one active), then an open menu or drop-down over them.
static void drawStack(screen::TextScreen& screen, const std::vector<Form*>& forms) {
  for (Form* f : forms) drawForm(screen, *f, f == forms.back());
  drawMenuView(screen);
  drawDropDown(screen);
}

// Draws every shown form over the desktop (or, with desktop character 0, over
// what the program itself last put on the text screen), bottom form first.
void Engine::refresh() {
  auto& s = state();
  if (s.allHidden) {
    drawOverBareScreen();
  } else {
    if (s.screen.version() != s.composedVersion) s.backdrop.copyCellsFrom(s.screen);
    if (colors.desktopChar != 0)
      s.screen.fill(0, 0, screen::kCols, screen::kRows, colors.desktopChar,
                    static_cast<uint8_t>(colors.desktopAttr));
    else
      s.screen.copyCellsFrom(s.backdrop);
    drawStack(s.screen, s.zorder);
    placeCursor(s.screen, activeForm());
    markWantedRows(s.screen, activeForm());
    s.composedVersion = s.screen.version();
    s.overBareScreen = false;
  }
  term::console().present(s.screen);
}

// While the program owns the bare screen, a form shown after hideAll (a message
// box, say) is still drawn over it, and the program's screen comes back after.
void Engine::drawOverBareScreen() {
  auto& s = state();
  auto above = drawnForms();
  bool formsAbove = !above.empty();
  if (!formsAbove && !s.overBareScreen) {
    markWantedRowsOfBareScreen(s.screen);
    return;
  }
  if (!s.overBareScreen || s.screen.version() != s.composedVersion) s.backdrop.copyCellsFrom(s.screen);
  s.screen.copyCellsFrom(s.backdrop);
  if (formsAbove) drawStack(s.screen, above);
  if (formsAbove) markWantedRows(s.screen, above.back());
  else markWantedRowsOfBareScreen(s.screen);
  s.overBareScreen = formsAbove;
  s.composedVersion = s.screen.version();
}

term::Event detail::nextEvent() {
  for (;;) {
    Engine::instance().refresh();
    if (auto e = term::console().waitEvent(-1)) return *e;
  }
}

// An eight-bit Meta chord is the character it also stands for where text is
// typed, and Alt elsewhere.
static term::KeyEvent resolveEightBitMeta(const Form& f, const term::KeyEvent& k) {
  if (k.metaText == 0 || f.focused() == nullptr || !f.focused()->takesText()) return k;
  return term::keyForByte(k.metaText);
}

void Engine::dispatch(const term::Event& event) {
  Form* f = activeForm();
  if (!f) return;
  if (auto* k = std::get_if<term::KeyEvent>(&event)) handleKey(*f, resolveEightBitMeta(*f, *k));
  else if (auto* m = std::get_if<term::MouseEvent>(&event)) handleMouse(*f, *m);
  else if (auto* p = std::get_if<term::PasteEvent>(&event)) handlePaste(*f, *p);
  // Resizes need nothing here: the screen stays 80 x 25 and the terminal layer repaints.
}

static bool stillModal(const Form& f) { return f.loaded() && (f.shown() || state().allHidden); }

void Engine::runUntilUnloaded(Form& form) {
  while (stillModal(form)) dispatch(nextEvent());
}

void Engine::run() {
  auto anyShown = [] { return !state().zorder.empty(); };
  while (anyShown()) dispatch(nextEvent());
}

void Engine::presentScreen() { term::console().present(state().screen); }

void Engine::writeThrough(std::string_view text) { term::console().writeThrough(text); }

int64_t Engine::nowMs() const { return term::console().nowMs(); }

int Engine::ScreenHeight() const {
  return term::hasConsole() ? std::min(term::console().shownRows(), screen::kRows) : screen::kRows;
}

void CentreForm(Form& form) {
  const Engine& engine = Engine::instance();
  form.SetLeft((engine.ScreenWidth() - form.Width()) / 2);
  form.SetTop((engine.ScreenHeight() - form.Height()) / 2);
}

std::optional<term::Event> Engine::pollEvent() { return term::console().waitEvent(0); }

void Engine::waitKeyKeepingTerminal() { term::waitForKey(); }

term::KeyEvent Engine::waitKey() {
  for (;;) {
    term::Event e = nextEvent();
    if (auto* k = std::get_if<term::KeyEvent>(&e)) return *k;
  }
}

}  // namespace forms
