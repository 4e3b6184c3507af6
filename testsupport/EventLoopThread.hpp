#pragma once

#include <functional>
#include <mutex>
#include <thread>

class QEventLoop;

namespace testsupport {

// A thread of its own with a Qt event loop, for a stand-in that answers the blocking calls of the
// code under test, as another program would. It is a plain thread that is joined when this goes:
// QThread::wait returns before the thread has let go of Qt's data of the thread, and a test
// process that ends at that moment has the leak check report that data as lost.
class EventLoopThread {
 public:
  using RunLoop = std::function<void()>;
  // `body` runs on the thread: it sets up what the loop serves, calls `runLoop`, which runs the
  // loop until this goes, and tidies up after it.
  explicit EventLoopThread(std::function<void(const RunLoop& runLoop)> body);
  ~EventLoopThread();
  EventLoopThread(const EventLoopThread&) = delete;
  EventLoopThread& operator=(const EventLoopThread&) = delete;

 private:
  void runLoop();

  std::mutex lock_;
  bool ending_ = false;         // guarded by lock_
  QEventLoop* loop_ = nullptr;  // guarded by lock_; set while the loop runs
  std::thread thread_;          // last: started once the rest is set
};

}  // namespace testsupport
