// The worker's job channel (many senders, one receiver, unbounded FIFO) and
// the one-shot reply channel of a call.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "runtime/engine_state.h"

namespace runtime {

// One unit of work: call-once, owns its arguments and its reply sender.
using EngineJob = std::move_only_function<void(EngineState&)>;
// The empty message asks the worker to end.
using JobMessage = std::optional<EngineJob>;

namespace channel_detail {
// A short bounded spin before sleeping: a round trip then costs no thread
// wake-ups when the other side answers quickly.
template <class Pred>
bool spin_until(Pred&& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
  for (unsigned i = 0;; ++i) {
    if (done()) return true;
    if ((i & 63) == 63 && std::chrono::steady_clock::now() >= limit) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

struct JobQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<JobMessage> queue;
  std::size_t senders = 1;
  bool receiver_alive = true;
  std::atomic<bool> wake{false};  // something queued or the last sender gone
};
}  // namespace channel_detail

class JobSender {
 public:
  JobSender() = default;
  explicit JobSender(std::shared_ptr<channel_detail::JobQueue> q) : q_(std::move(q)) {}
  JobSender(JobSender&& o) noexcept : q_(std::move(o.q_)) {}
  JobSender& operator=(JobSender&& o) noexcept {
    if (this != &o) {
      release();
      q_ = std::move(o.q_);
    }
    return *this;
  }
  JobSender(const JobSender&) = delete;
  JobSender& operator=(const JobSender&) = delete;
  ~JobSender() { release(); }

  // Never blocks. Hands the message back when the worker has ended.
  std::optional<JobMessage> send(JobMessage message);
  // Dropping the last sender closes the channel.
  void release();
  explicit operator bool() const { return q_ != nullptr; }

 private:
  std::shared_ptr<channel_detail::JobQueue> q_;
};

class JobReceiver {
 public:
  explicit JobReceiver(std::shared_ptr<channel_detail::JobQueue> q) : q_(std::move(q)) {}
  JobReceiver(JobReceiver&&) noexcept = default;
  JobReceiver(const JobReceiver&) = delete;
  ~JobReceiver() { close(); }
  // Blocks; none when the channel is closed and drained.
  std::optional<JobMessage> recv();
  // Refuses later sends and drops what is still queued (closing their replies).
  void close();

 private:
  std::shared_ptr<channel_detail::JobQueue> q_;
};

std::pair<JobSender, JobReceiver> make_job_channel();

namespace channel_detail {
template <class T>
struct Slot {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<T> value;
  bool closed = false;
  std::atomic<bool> done{false};
};
}  // namespace channel_detail

template <class T>
class ReplySender {
 public:
  explicit ReplySender(std::shared_ptr<channel_detail::Slot<T>> s) : s_(std::move(s)) {}
  ReplySender(ReplySender&&) noexcept = default;
  ReplySender(const ReplySender&) = delete;
  ~ReplySender() { close(); }
  void send(T value) {
    if (!s_) return;
    {
      std::lock_guard lock(s_->mutex);
      s_->value.emplace(std::move(value));
      s_->closed = true;
      s_->done.store(true, std::memory_order_release);
    }
    s_->ready.notify_one();
    s_.reset();
  }

 private:
  void close() {
    if (!s_) return;
    {
      std::lock_guard lock(s_->mutex);
      s_->closed = true;
      s_->done.store(true, std::memory_order_release);
    }
    s_->ready.notify_one();
    s_.reset();
  }
  std::shared_ptr<channel_detail::Slot<T>> s_;
};

template <class T>
class ReplyReceiver {
 public:
  explicit ReplyReceiver(std::shared_ptr<channel_detail::Slot<T>> s) : s_(std::move(s)) {}
  // Blocks until the reply arrives or its sender is gone without one.
  std::optional<T> recv() {
    channel_detail::spin_until([&] { return s_->done.load(std::memory_order_acquire); });
    std::unique_lock lock(s_->mutex);
    s_->ready.wait(lock, [&] { return s_->closed; });
    return std::move(s_->value);
  }

 private:
  std::shared_ptr<channel_detail::Slot<T>> s_;
};

template <class T>
std::pair<ReplySender<T>, ReplyReceiver<T>> make_reply_channel() {
  auto slot = std::make_shared<channel_detail::Slot<T>>();
  return {ReplySender<T>(slot), ReplyReceiver<T>(slot)};
}

}  // namespace runtime
