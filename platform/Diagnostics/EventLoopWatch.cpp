/*
 * Hooks a MainThreadWatch into the main thread's event loop, choosing the hook by the class name
 * of the running dispatcher. Both hooks report the same pair of moments, about to wait and woken,
 * through a raw pointer to the watch. The destructor therefore removes the hooks before it stops
 * the watch and lets go of it.
 */
#include "platform/Diagnostics/EventLoopWatch.hpp"

#include <glib.h>
#include <time.h>

#include <cstring>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>

#include "platform/Diagnostics/ThreadLookTimer.hpp"

namespace tallowmere::platform {

namespace {

// A GLib source that dispatches nothing: it is asked to prepare before every poll of the main
// context and to check after it, which are exactly the loop's "about to wait" and "woke".
struct LoopWatchSource {
  // Must stay the first member: GLib allocates the whole struct but hands back a GSource pointer,
  // which the callbacks cast to this type.
  GSource base;
  MainThreadWatch* watch;
};

// A timeout of -1 sets no limit on the poll, and FALSE says nothing is ready, so this source never
// shortens the loop's wait.
gboolean loopWatchPrepare(GSource* source, gint* timeout) {
  *timeout = -1;
  reinterpret_cast<LoopWatchSource*>(source)->watch->aboutToBlock();
  return FALSE;
}

gboolean loopWatchCheck(GSource* source) {
  reinterpret_cast<LoopWatchSource*>(source)->watch->awake();
  return FALSE;
}

gboolean loopWatchDispatch(GSource*, GSourceFunc, gpointer) { return G_SOURCE_CONTINUE; }

GSourceFuncs loopWatchFunctions = {loopWatchPrepare, loopWatchCheck, loopWatchDispatch, nullptr, nullptr, nullptr};

}  // namespace

double EventLoopWatch::uptimeSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

EventLoopWatch::EventLoopWatch(std::shared_ptr<MainThreadWatch> watch)
    : watch_(std::move(watch)), context_(std::make_unique<QObject>()) {
  std::weak_ptr<MainThreadWatch> weak = watch_;
  // Held weakly, so a look that comes after the watch has gone does nothing.
  look_ = std::make_shared<ThreadLookTimer>([weak] {
    if (auto watch = weak.lock()) watch->lookNow();
  });
  auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
  MainThreadWatch* target = watch_.get();
  if (std::strcmp(dispatcher->metaObject()->className(), "QEventDispatcherGlib") == 0) {
    // The main thread's dispatcher runs the default main context.
    GSource* source = g_source_new(&loopWatchFunctions, sizeof(LoopWatchSource));
    // Set before attaching, because prepare reads it on the loop's next pass.
    reinterpret_cast<LoopWatchSource*>(source)->watch = target;
    g_source_attach(source, g_main_context_default());
    // Keeps the reference from g_source_new; the context holds its own.
    source_ = source;
  } else {
    QObject::connect(
        dispatcher, &QAbstractEventDispatcher::awake, context_.get(), [target] { target->awake(); },
        Qt::DirectConnection);
    QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_.get(), [target] { target->aboutToBlock(); },
        Qt::DirectConnection);
  }
  watch_->start(look_);
}

EventLoopWatch::~EventLoopWatch() {
  if (source_) {
    g_source_destroy(static_cast<GSource*>(source_));
    g_source_unref(static_cast<GSource*>(source_));
  }
  context_.reset();
  watch_->stop();
  look_.reset();
}

}  // namespace tallowmere::platform
