// The app's way out. A request to quit (the window's close button, the page
// closing itself, or a signal asking the process to end) first lets the page
// store what it still holds, and quits once the page has answered; a page
// that does not answer within the bound, or a second request meanwhile, does
// not keep the app from quitting. Used on the main loop only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace shell {

// The body of the asynchronous function that the shell runs in the page's
// main world to ask it to store what it holds: it awaits the function that
// the interface registered (interface/app/beforeQuit.ts), when there is one.
inline constexpr const char* STORE_BEFORE_QUIT_SCRIPT =
    "const store = window.__vellarionBeforeQuit;\n"
    "if (typeof store === \"function\") await store();";

class QuitSequence {
 public:
  struct Steps {
    // Asks the page to store what it holds and calls `answered` once it has,
    // or once it cannot (no page, a script error). `answered` may be called
    // at any time later, or never.
    std::function<void(std::function<void()> answered)> store_page;
    // Ends the app; called once.
    std::function<void()> quit;
  };

  QuitSequence(Steps steps, std::chrono::milliseconds bound);
  ~QuitSequence();
  QuitSequence(const QuitSequence&) = delete;
  QuitSequence& operator=(const QuitSequence&) = delete;

  // The first request asks the page and waits for it, at most `bound`; a
  // request while it waits quits at once; one after the quit does nothing.
  void request();

  // Whether a quit was asked for (the app is waiting for its page or gone).
  bool quitting() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace shell
