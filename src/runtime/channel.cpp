#include "runtime/channel.h"

namespace runtime {

std::optional<JobMessage> JobSender::send(JobMessage message) {
  if (!q_) return message;
  {
    std::lock_guard lock(q_->mutex);
    if (!q_->receiver_alive) return message;
    q_->queue.push_back(std::move(message));
    q_->wake.store(true, std::memory_order_release);
  }
  q_->ready.notify_one();
  return std::nullopt;
}

void JobSender::release() {
  if (!q_) return;
  {
    std::lock_guard lock(q_->mutex);
    if (--q_->senders == 0) q_->wake.store(true, std::memory_order_release);
  }
  q_->ready.notify_one();
  q_.reset();
}

std::optional<JobMessage> JobReceiver::recv() {
  channel_detail::spin_until([&] { return q_->wake.load(std::memory_order_acquire); });
  std::unique_lock lock(q_->mutex);
  q_->ready.wait(lock, [&] { return !q_->queue.empty() || q_->senders == 0; });
  if (q_->queue.empty()) return std::nullopt;
  JobMessage message = std::move(q_->queue.front());
  q_->queue.pop_front();
  if (q_->queue.empty() && q_->senders != 0) q_->wake.store(false, std::memory_order_relaxed);
  return message;
}

void JobReceiver::close() {
  if (!q_) return;
  std::deque<JobMessage> left;
  {
    std::lock_guard lock(q_->mutex);
    q_->receiver_alive = false;
    left.swap(q_->queue);
  }
  // Destroyed outside the lock: dropping a job wakes its caller.
  left.clear();
  q_.reset();
}

std::pair<JobSender, JobReceiver> make_job_channel() {
  auto q = std::make_shared<channel_detail::JobQueue>();
  return {JobSender(q), JobReceiver(q)};
}

}  // namespace runtime
