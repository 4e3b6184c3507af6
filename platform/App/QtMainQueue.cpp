#include "platform/App/QtMainQueue.hpp"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <mutex>

namespace tallowmere::platform {

// The object whose thread runs the work; it goes with the queue, under the lock that posting
// takes, so a post from another thread never reaches a deleted object.
struct QtMainQueue::Target {
  std::mutex lock;
  QObject* object = nullptr;
};

QtMainQueue::QtMainQueue() : target_(std::make_shared<Target>()) { target_->object = new QObject; }

QtMainQueue::~QtMainQueue() {
  QObject* object;
  {
    std::lock_guard guard(target_->lock);
    object = std::exchange(target_->object, nullptr);
  }
  delete object;  // drops the work still waiting for it
}

void QtMainQueue::post(Work work) {
  std::lock_guard guard(target_->lock);
  if (!target_->object) return;
  QMetaObject::invokeMethod(target_->object, std::move(work), Qt::QueuedConnection);
}

bool QtMainQueue::isMainThread() const {
  std::lock_guard guard(target_->lock);
  return target_->object && QThread::currentThread() == target_->object->thread();
}

}  // namespace tallowmere::platform
