#pragma once
// The console on the real terminal: raw mode, the terminal's modes for mouse,
// paste and unambiguous keys, the renderer's output at most ~30 frames a second,
// the key decoder's events, resizes through a self-pipe, and the terminal put
// back on every way out of the process.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/non_copyable.h"
#include "platform/terminal/console.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"

namespace term {

class TtyConsole : public Console, platform::NonCopyable {
 public:
  // Takes over the controlling terminal; throws std::runtime_error when there is
  // none. Outside a session it also switches to the alternate screen.
  TtyConsole();
  ~TtyConsole() override;

  void present(const screen::TextScreen& screen) override;
  std::optional<Event> waitEvent(int timeoutMs) override;
  void suspend() override;
  void resume() override;
  void writeThrough(std::string_view text) override;
  int64_t nowMs() override;

  int shownRows() const override;

  // Ends the console's use of the terminal (run by the destructor, or at exit).
  void finish();

  bool synchronizedOutput() const { return renderer_.options().synchronizedOutput; }

 private:
  struct Saved;  // the terminal attributes from before

  void enterRawMode();
  void armRestore();
  void probeTerminal();
  void takeReplies();
  void readSize();
  void flush();
  std::string takeBackBytes();
  std::string childScreen(const Frame& shown) const;
  void showOutputScreen();
  void handleResize();
  bool readInput(int timeoutMs);  // false on timeout
  // Takes in replies already come; at the end, also waits out the rest of the
  // start's probe time while its DA1 reply has not come.
  void drainReplies(bool atEnd);
  bool mapMouse(Event& e) const;
  void send(std::string_view bytes);

  int in_ = -1;
  int out_ = -1;
  bool ownsFd_ = false;
  bool insideSession_ = false;
  bool raw_ = false;
  bool suspended_ = false;       // a child program has the terminal
  bool modesSet_ = false;        // the terminal modes of the mode table are on
  bool onNormalScreen_ = false;  // a child's output shows; the next frame takes QORM's screen back
  bool showingOutput_ = false;   // Ctrl+O: the normal screen shows until a key
  bool resizePending_ = false;
  bool finished_ = false;
  int attributesBefore_ = 0;  // DA1 replies before the start's probe
  int64_t probeSentMs_ = 0;
  std::unique_ptr<Saved> saved_;
  int cols_ = 80;
  int rows_ = 25;
  Renderer renderer_;
  KeyDecoder decoder_;
  Frame pending_{};
  bool havePending_ = false;
  int64_t lastWriteMs_ = -1000;
};

}  // namespace term
