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

  bool synchronizedOutput() const { return renderer_.options().synchronizedOutput; }

 private:
  struct Saved;  // the terminal attributes from before

  void enterRawMode();
  void leaveRawMode();
  void probeTerminal();
  void readSize();
  void flush();
  void handleResize();
  bool readInput(int timeoutMs);  // false on timeout
  // Reads input until a DA1 reply beyond the count before comes or the probe
  // time is up; true when it came.
  bool awaitPrimaryAttributes(int before);
  void drainReplies();
  void send(std::string_view bytes);
  std::string modesOn() const;
  std::string modesOff() const;

  int in_ = -1;
  int out_ = -1;
  bool ownsFd_ = false;
  bool insideSession_ = false;
  bool suspended_ = false;
  bool takeBackPending_ = false;  // the next frame first undoes what a program left
  bool answersQueries_ = false;
  bool resizePending_ = false;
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
