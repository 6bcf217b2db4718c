/*
 * Runs posted jobs on one thread in FIFO order. post and finish change the queue and the finishing
 * flag under mutex_ and wake the thread; loop drains the queue before honouring finish. The
 * destructor finishes and then joins, so queued jobs still run.
 */
#include "plugins/sql/sql_worker.h"

namespace shell {

SqlWorker::SqlWorker() : thread_([this] { loop(); }) {}

SqlWorker::~SqlWorker() {
  finish();
  thread_.join();
}

void SqlWorker::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SqlWorker::finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_one();
}

bool SqlWorker::done() const {
  std::lock_guard lock(mutex_);
  return done_;
}

void SqlWorker::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return finishing_ || !jobs_.empty(); });
    // The loop ends only when finish was called and the queue is empty, so jobs posted before
    // finish all run.
    if (jobs_.empty()) break;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The lock is released while a job runs, so post and done do not wait for a slow statement.
    lock.unlock();
    job();
    job = nullptr;  // what the job held goes before the next one starts
    lock.lock();
  }
  // Set under the lock, so done() sees it only after the last job and its captures are gone.
  done_ = true;
}

}  // namespace shell
