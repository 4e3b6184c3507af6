/*
 * Keeps the pool as a named child of the application object, not in a static, so it cannot outlive
 * the application.
 */
#include "app/UI/WorkPool.hpp"

#include <QCoreApplication>
#include <QThreadPool>

namespace tallowmere::app {

namespace {
constexpr const char* workPoolName = "app.tallowmere.work";
}  // namespace

// The application object must exist before the first call.
QThreadPool& workPool() {
  auto* application = QCoreApplication::instance();
  if (auto* pool = application->findChild<QThreadPool*>(workPoolName, Qt::FindDirectChildrenOnly)) return *pool;
  auto* pool = new QThreadPool(application);
  pool->setObjectName(workPoolName);
  return *pool;
}

}  // namespace tallowmere::app
