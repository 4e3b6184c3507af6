#include "testsupport/EventLoopThread.hpp"

#include <QEventLoop>
#include <QMetaObject>

namespace testsupport {

EventLoopThread::EventLoopThread(std::function<void(const RunLoop& runLoop)> body)
    : thread_([this, body = std::move(body)] { body([this] { runLoop(); }); }) {}

EventLoopThread::~EventLoopThread() {
  {
    std::lock_guard guard(lock_);
    ending_ = true;
    // Queued, so that it reaches the loop on its own thread even before the loop has started.
    if (loop_) QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
  }
  thread_.join();
}

void EventLoopThread::runLoop() {
  QEventLoop loop;
  {
    std::lock_guard guard(lock_);
    if (ending_) return;
    loop_ = &loop;
  }
  loop.exec();
  std::lock_guard guard(lock_);
  loop_ = nullptr;
}

}  // namespace testsupport
