/*
 * Drives the quit: the first request asks the page to store its work and starts a timer, and
 * whichever of the page's answer or the timer comes first calls quit. Both callbacks hold the
 * shared state only weakly. finish() moves the state to Done once, so later answers, timeouts and
 * requests do nothing. The destructor removes a pending timer so that it does not fire after the
 * sequence is gone.
 */
#include "core/quit_sequence.h"

#include <glib.h>

namespace shell {

struct QuitSequence::State {
  enum class Stage { Running, Waiting, Done };

  Steps steps;
  std::chrono::milliseconds bound;
  Stage stage = Stage::Running;
  // The pending timeout source, or 0 when there is none.
  guint timer = 0;

  void finish() {
    // Makes quit run at most once, however many paths reach here.
    if (stage == Stage::Done) return;
    stage = Stage::Done;
    if (timer != 0) g_source_remove(timer);
    timer = 0;
    steps.quit();
  }
};

QuitSequence::QuitSequence(Steps steps, std::chrono::milliseconds bound) : state_(std::make_shared<State>()) {
  state_->steps = std::move(steps);
  state_->bound = bound;
}

QuitSequence::~QuitSequence() {
  if (state_->timer != 0) g_source_remove(state_->timer);
  state_->timer = 0;
}

void QuitSequence::request() {
  State& state = *state_;
  switch (state.stage) {
    case State::Stage::Done:
      return;
    case State::Stage::Waiting:
      // A second request while waiting skips the rest of the wait.
      state.finish();
      return;
    case State::Stage::Running:
      break;
  }
  state.stage = State::Stage::Waiting;
  // The timer and the answer each hold the state weakly: whichever comes
  // first quits, the other finds the sequence done (or gone) and does nothing.
  auto* weak = new std::weak_ptr<State>(state_);
  // The timer is added before the page is asked, so a page that answers synchronously finds the
  // timer and removes it in finish().
  state.timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(state.bound.count()),
      [](gpointer data) -> gboolean {
        if (auto held = static_cast<std::weak_ptr<State>*>(data)->lock()) {
          // Cleared first because this source is being dispatched and goes away by returning
          // G_SOURCE_REMOVE, so finish() must not remove it too.
          held->timer = 0;
          g_warning("the page did not store its work within %lld ms; quitting without it",
                    static_cast<long long>(held->bound.count()));
          held->finish();
        }
        return G_SOURCE_REMOVE;
      },
      weak, [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
  state.steps.store_page([weak_state = std::weak_ptr<State>(state_)] {
    if (auto held = weak_state.lock()) held->finish();
  });
}

bool QuitSequence::quitting() const { return state_->stage != State::Stage::Running; }

}  // namespace shell
