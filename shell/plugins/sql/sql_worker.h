// One thread that runs the jobs given to it one after another, in the order
// they were posted: the SQL bridge keeps one per open database, so a slow
// statement holds up only its own database.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace shell {

class SqlWorker {
 public:
  using Job = std::function<void()>;

  SqlWorker();
  // Runs what is still queued, then joins the thread.
  ~SqlWorker();
  SqlWorker(const SqlWorker&) = delete;
  SqlWorker& operator=(const SqlWorker&) = delete;

  void post(Job job);
  // No more jobs come: the thread ends once the queue is empty.
  void finish();
  // The thread has ended (joining it no longer waits).
  bool done() const;

 private:
  void loop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool finishing_ = false;
  bool done_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace shell
