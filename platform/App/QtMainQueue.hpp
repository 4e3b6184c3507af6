#pragma once

#include <memory>

#include "base/MainQueue.hpp"

namespace tallowmere::platform {

// The main queue of the running program: work posted from any thread runs on the thread of the
// Qt event loop, in posting order, one item per turn of the loop (so an item posted while another
// runs comes after events already waiting). Made on that thread, after the Qt application
// object. Work posted once the queue is gone is dropped.
class QtMainQueue final : public base::MainQueue {
 public:
  QtMainQueue();
  ~QtMainQueue() override;
  QtMainQueue(const QtMainQueue&) = delete;
  QtMainQueue& operator=(const QtMainQueue&) = delete;

  void post(Work work) override;
  bool isMainThread() const override;

 private:
  struct Target;
  std::shared_ptr<Target> target_;
};

}  // namespace tallowmere::platform
