// The forms engine's core: controls and forms, their life cycle, geometry and
// tab order, and the engine's state and event loops.
#include "platform/forms/forms.h"

#include <algorithm>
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

void fire(const std::function<void()>& handler) {
  if (handler) handler();
}

bool hasBorder(const Form& f) { return f.BorderStyle() != Border::None; }
bool hasMenu(const Form& f) { return !Access::menu(const_cast<Form&>(f)).empty(); }
int clientWidth(const Form& f) { return f.Width() - (hasBorder(f) ? 2 : 0); }
int clientHeight(const Form& f) {
  return f.Height() - (hasBorder(f) ? 2 : 0) - (hasMenu(f) ? 1 : 0);
}

int screenLeft(const Control& c) {
  if (Control* frame = c.container()) return screenLeft(*frame) + 1 + c.Left();
  return c.form().clientLeft() + c.Left();
}

int screenTop(const Control& c) {
  if (Control* frame = c.container()) return screenTop(*frame) + 1 + c.Top();
  return c.form().clientTop() + c.Top();
}

bool contains(const Control& c, int col, int row) {
  int x = screenLeft(c), y = screenTop(c);
  return col >= x && col < x + c.Width() && row >= y && row < y + std::max(c.Height(), 1);
}

bool effectivelyVisible(const Control& c) {
  return c.Visible() && (!c.container() || effectivelyVisible(*c.container()));
}

bool effectivelyEnabled(const Control& c) {
  return c.Enabled() && (!c.container() || effectivelyEnabled(*c.container()));
}

bool canFocus(const Control& c) {
  if (c.kind() == Kind::Label || c.kind() == Kind::Frame) return false;
  return effectivelyVisible(c) && effectivelyEnabled(c);
}

std::vector<Control*> tabOrder(const Form& f) {
  std::vector<Control*> out;
  for (const auto& c : f.controls())
    if (c->TabIndex() > 0) out.push_back(c.get());
  std::stable_sort(out.begin(), out.end(),
                   [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
  return out;
}

std::vector<OptionButton*> optionGroup(const OptionButton& o) {
  std::vector<OptionButton*> group;
  for (Control* c : tabOrder(o.form()))
    if (c->kind() == Kind::OptionButton && c->container() == o.container())
      group.push_back(static_cast<OptionButton*>(c));
  // Options without a tab index still belong to the group.
  for (const auto& c : o.form().controls())
    if (c->kind() == Kind::OptionButton && c->container() == o.container() && c->TabIndex() <= 0)
      group.push_back(static_cast<OptionButton*>(c.get()));
  return group;
}

// An option button is a stop only when it is the chosen one of its group, or
// the first usable one when none is chosen.
static bool isOptionStop(const OptionButton& o) {
  if (o.Value() != 0) return true;
  for (OptionButton* other : optionGroup(o)) {
    if (!canFocus(*other)) continue;
    if (other->Value() != 0) return false;
  }
  for (OptionButton* other : optionGroup(o))
    if (canFocus(*other)) return other == &o;
  return false;
}

std::vector<Control*> tabStops(const Form& f) {
  std::vector<Control*> out;
  for (Control* c : tabOrder(f)) {
    if (!canFocus(*c)) continue;
    if (c->kind() == Kind::OptionButton && !isOptionStop(static_cast<OptionButton&>(*c))) continue;
    out.push_back(c);
  }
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
    if (next.get() == &c) { after = true; continue; }
    if (after && std::find(stops.begin(), stops.end(), next.get()) != stops.end()) return next.get();
  }
  return nullptr;
}

void moveFocus(Form& f, Control* to) {
  Control* from = f.focused();
  Access::focus(f) = to;
  if (!from || from == to || !from->LostFocus || state().inLostFocus) return;
  // A LostFocus handler that moves the focus again (back to a box whose input it
  // refused) does not start another round of LostFocus.
  state().inLostFocus = true;
  from->LostFocus();
  state().inLostFocus = false;
}

}  // namespace detail

// --- Controls -----------------------------------------------------------------

// A row stands for one control here: declare() has already picked the element.
Control::Control(Form& form, const LayoutRow& row)
    : CommonProperties(row.caption.of(0) ? row.caption.of(0) : "", row.left, row.top, row.width, row.height,
                       row.fg >= 0 ? row.fg : form.ForeColor(), row.bg >= 0 ? row.bg : form.BackColor()),
      form_(form), kind_(row.kind), name_(row.name ? row.name : ""), index_(row.index.first),
      align_(row.align), tabIndex_(row.tabIndex) {}

void Control::SetFocus() {
  if (!canFocus(*this)) return;
  moveFocus(form_, this);
}

bool Control::hasFocus() const { return form_.focused() == this; }

void OptionButton::SetValue(int v) {
  if (v != 0) {
    for (OptionButton* other : optionGroup(*this))
      if (other != this) Access::optionValue(*other) = 0;
    value_ = -1;
  } else {
    value_ = 0;
  }
}

void TextBox::SetText(std::string text) {
  text_ = std::move(text);
  selStart_ = std::min(selStart_, static_cast<int>(text_.size()));
}

void TextBox::SetSelStart(int i) { selStart_ = std::clamp(i, 0, static_cast<int>(text_.size())); }

void ListBox::AddItem(std::string item) { items_.push_back(std::move(item)); }

void ListBox::RemoveItem(int i) {
  if (i < 0 || i >= ListCount()) return;
  items_.erase(items_.begin() + i);
  if (listIndex_ == i) listIndex_ = -1;
  else if (listIndex_ > i) --listIndex_;
  top_ = std::clamp(top_, 0, std::max(0, ListCount() - listRows(*this)));
}

void ListBox::Clear() {
  items_.clear();
  listIndex_ = -1;
  top_ = 0;
}

const std::string& ListBox::List(int i) const {
  static const std::string kNone;
  if (i < 0 || i >= ListCount()) return kNone;
  return items_[static_cast<size_t>(i)];
}

void ListBox::SetListIndex(int i) { listMoveTo(*this, i, false); }

std::string DriveText(std::string_view pathOrLetter) {
  if (pathOrLetter.empty() || !std::isalpha(static_cast<unsigned char>(pathOrLetter[0]))) return "";
  return {static_cast<char>(std::tolower(static_cast<unsigned char>(pathOrLetter[0]))), ':'};
}

void DriveList::SetDrive(const std::string& d) {
  std::string name = DriveText(d);
  if (!name.empty()) drive_ = name;
}

void DirList::SetListIndex(int i) { dirMoveTo(*this, i); }

const DirList::Entry& DirList::entry(int i) const {
  static const Entry kNone;
  if (i < 0 || i >= ListCount()) return kNone;
  return entries_[static_cast<size_t>(i)];
}

// The path's own chain of open directories, then its subdirectories.
void DirList::Refresh() {
  entries_.clear();
  if (path_.size() < 3) return;
  const FileSystem& fs = Engine::instance().fileSystem;
  std::string prefix = path_.substr(0, 3);  // "C:\"
  entries_.push_back({prefix, prefix, 0, true});
  size_t pos = 3;
  int depth = 1;
  while (pos < path_.size()) {
    size_t end = path_.find('\\', pos);
    if (end == std::string::npos) end = path_.size();
    std::string name = path_.substr(pos, end - pos);
    std::string full = path_.substr(0, end);
    if (!name.empty()) entries_.push_back({name, full, depth++, true});
    pos = end + 1;
  }
  std::string base = path_.back() == '\\' ? path_ : path_ + "\\";
  if (fs.subdirs)
    for (const std::string& name : fs.subdirs(path_)) entries_.push_back({name, base + name, depth, false});
  listIndex_ = std::clamp(static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                                        [](const Entry& e) { return e.open; })) - 1,
                         0, std::max(0, ListCount() - 1));
  top_ = 0;
  dirMoveTo(*this, listIndex_);
}

void DirList::SetPath(const std::string& dosPath) {
  const FileSystem& fs = Engine::instance().fileSystem;
  std::optional<std::string> full = fs.fullPath ? fs.fullPath(dosPath) : std::nullopt;
  if (!full || (fs.dirExists && !fs.dirExists(*full))) return;  // a path that cannot be shown leaves the list as it is
  path_ = *full;
  Refresh();
  fire(Change);
}

// --- Forms --------------------------------------------------------------------

Form::Form(std::string name, std::string caption)
    : CommonProperties(std::move(caption), 0, 0, screen::kCols, screen::kRows, 0, 7), name_(std::move(name)) {
  state().forms.push_back(this);
}

Form::~Form() {
  auto& s = state();
  std::erase(s.forms, this);
  std::erase(s.zorder, this);
  std::erase(s.covered, this);
  if (s.menu.form == this) s.menu = {};
}

// An array's row as one row per element: element i sits i steps further on,
// takes the i-th tab stop after the first and its own caption.
static std::vector<LayoutRow> elementRows(const LayoutRow& row) {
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

void Form::declare(const std::vector<LayoutRow>& rows) {
  for (const LayoutRow& arrayRow : rows)
    for (const LayoutRow& row : elementRows(arrayRow)) {
    std::unique_ptr<Control> c;
    switch (row.kind) {
      case Kind::CommandButton: c = std::make_unique<CommandButton>(*this, row); break;
      case Kind::OptionButton: c = std::make_unique<OptionButton>(*this, row); break;
      case Kind::CheckBox: c = std::make_unique<CheckBox>(*this, row); break;
      case Kind::ListBox: c = std::make_unique<ListBox>(*this, row); break;
      case Kind::DriveList: c = std::make_unique<DriveList>(*this, row); break;
      case Kind::DirList: c = std::make_unique<DirList>(*this, row); break;
      case Kind::Frame: c = std::make_unique<Frame>(*this, row); break;
      case Kind::Label: c = std::make_unique<Label>(*this, row); break;
      case Kind::TextBox: c = std::make_unique<TextBox>(*this, row); break;
    }
    if (row.container) {
      Control* frame = find(row.container);
      if (!frame) {
        std::fprintf(stderr, "forms: %s.%s sits in unknown container %s\n", name_.c_str(), row.name,
                     row.container);
        std::abort();
      }
      Access::setContainer(*c, frame);
    }
    controls_.push_back(std::move(c));
  }
}

void Form::setMenu(std::vector<MenuItem> titles) { menu_ = std::move(titles); }

MenuItem* Form::findMenu(std::string_view name) {
  for (MenuItem& title : menu_) {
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

static bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

[[noreturn]] static void noSuchControl(const Form& f, std::string_view name, int index) {
  // A misspelt control name is a programming error: stop with a clear report.
  std::fprintf(stderr, "forms: form %s has no control %.*s(%d)\n", f.Name().c_str(),
               static_cast<int>(name.size()), name.data(), index);
  std::abort();
}

Control& Form::ControlNamed(std::string_view name, int index) const {
  for (const auto& c : controls_)
    if (sameName(c->Name(), name) && c->Index() == index) return *c;
  noSuchControl(*this, name, index);
}

std::vector<Control*> Form::named(std::string_view name) const {
  std::vector<Control*> out;
  for (const auto& c : controls_)
    if (c->Name() == name) out.push_back(c.get());
  if (out.empty()) noSuchControl(*this, name, -1);
  return out;
}

Control* Form::mustFind(std::string_view name, int index) const {
  Control* c = find(name, index);
  if (!c) noSuchControl(*this, name, index);
  return c;
}

void Form::onClick(std::string_view name, std::function<void(int index)> handler) {
  for (Control* c : named(name)) {
    int index = c->Index();
    c->Click = [handler, index] { handler(index); };
  }
}

static void saveDesign(Form& f) {
  Access::design(f) = std::make_shared<FormDesign>(
      FormDesign{f.Caption(), f.Left(), f.Top(), f.Width(), f.Height(), f.ForeColor(), f.BackColor()});
  for (const auto& up : f.controls()) {
    Control& c = *up;
    auto d = std::make_shared<Design>();
    d->caption = c.Caption();
    d->left = c.Left(), d->top = c.Top(), d->width = c.Width(), d->height = c.Height();
    d->fg = c.ForeColor(), d->bg = c.BackColor(), d->tabIndex = c.TabIndex();
    d->enabled = c.Enabled(), d->visible = c.Visible(), d->align = c.Alignment();
    switch (c.kind()) {
      case Kind::OptionButton: d->optionValue = static_cast<OptionButton&>(c).Value(); break;
      case Kind::CheckBox: d->checkValue = static_cast<CheckBox&>(c).Value(); break;
      case Kind::TextBox: d->text = static_cast<TextBox&>(c).Text(); break;
      case Kind::ListBox: d->items = static_cast<ListBox&>(c).items(); break;
      case Kind::DriveList: d->drive = static_cast<DriveList&>(c).Drive(); break;
      case Kind::DirList: d->path = static_cast<DirList&>(c).Path(); break;
      default: break;
    }
    Access::design(c) = d;
  }
}

static void restoreDesign(Form& f) {
  const FormDesign& fd = *Access::design(f);
  f.SetCaption(fd.caption);
  f.Move(fd.left, fd.top, fd.width, fd.height);
  f.SetForeColor(fd.fg), f.SetBackColor(fd.bg);
  for (const auto& up : f.controls()) {
    Control& c = *up;
    const Design& d = *Access::design(c);
    c.SetCaption(d.caption);
    c.Move(d.left, d.top, d.width, d.height);
    c.SetForeColor(d.fg), c.SetBackColor(d.bg), c.SetTabIndex(d.tabIndex);
    c.SetEnabled(d.enabled), c.SetVisible(d.visible), c.SetAlignment(d.align);
    switch (c.kind()) {
      case Kind::OptionButton: Access::optionValue(static_cast<OptionButton&>(c)) = d.optionValue; break;
      case Kind::CheckBox: static_cast<CheckBox&>(c).SetValue(d.checkValue); break;
      case Kind::TextBox: {
        auto& t = static_cast<TextBox&>(c);
        Access::text(t) = d.text;
        Access::selStart(t) = 0;
        Access::scroll(t) = 0;
        break;
      }
      case Kind::ListBox: {
        auto& l = static_cast<ListBox&>(c);
        l.Clear();
        Access::items(l) = d.items;
        break;
      }
      case Kind::DriveList: Access::drive(static_cast<DriveList&>(c)) = d.drive; break;
      case Kind::DirList: {
        auto& dl = static_cast<DirList&>(c);
        Access::path(dl) = d.path;
        Access::listIndex(dl) = 0;
        dl.Refresh();
        break;
      }
      default: break;
    }
  }
}

void Form::Load() {
  if (loaded_) return;
  // Each load starts from the form as it was built, as a fresh copy of the form would.
  if (design_) restoreDesign(*this);
  else saveDesign(*this);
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
  if (!focus_ || !canFocus(*focus_)) {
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

// The program's forms outlive every other static (they are never freed), so a
// form's destructor never runs after the engine's state is gone.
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
  for (Form* f : s.forms) {
    Access::loaded(*f) = false;
    Access::shown(*f) = false;
    Access::focus(*f) = nullptr;
  }
  s.zorder.clear();
  // Newest first, so a form built by another's start-up goes before it.
  while (!ownedForms().empty()) ownedForms().pop_back();
  s.allHidden = false;
  s.covered.clear();
  s.overBareScreen = false;
  s.insertMode = true;
  s.inLostFocus = false;
  s.menu = {};
  s.drop = {};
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
    for (Form* f : s.zorder) drawForm(s.screen, *f, f == s.zorder.back());
    drawMenuView(s.screen);
    drawDropView(s.screen);
    placeCursor(s.screen, activeForm());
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
  if (!formsAbove && !s.overBareScreen) return;
  if (!s.overBareScreen || s.screen.version() != s.composedVersion) s.backdrop.copyCellsFrom(s.screen);
  s.screen.copyCellsFrom(s.backdrop);
  if (formsAbove) {
    for (Form* f : above) drawForm(s.screen, *f, f == above.back());
    drawMenuView(s.screen);
    drawDropView(s.screen);
  }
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
  if (k.metaText == 0 || f.focused() == nullptr || f.focused()->kind() != Kind::TextBox) return k;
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

static bool stillModal(const Form& f) {
  return f.loaded() && (f.shown() || state().allHidden);
}

void Engine::runUntilUnloaded(Form& form) {
  while (stillModal(form)) dispatch(nextEvent());
}

void Engine::run() {
  auto anyShown = [] { return !state().zorder.empty(); };
  while (anyShown()) dispatch(nextEvent());
}

term::KeyEvent Engine::waitKey() {
  for (;;) {
    term::Event e = nextEvent();
    if (auto* k = std::get_if<term::KeyEvent>(&e)) return *k;
  }
}

}  // namespace forms
