#pragma once

#include <QThreadPool>

#include "app/Images/ThumbnailCache.hpp"

namespace tallowmere::app {

// What tests wait for in the thumbnail cache, which the program never waits for (a picture shows
// when it is made); the cache names this class its friend.
class ThumbnailCacheProbe {
 public:
  explicit ThumbnailCacheProbe(ThumbnailCache& cache) : cache_(cache) {}
  // Returns once the loads under way have ended.
  void waitForLoads() { cache_.pool_->waitForDone(); }

 private:
  ThumbnailCache& cache_;
};

inline ThumbnailCacheProbe probeOf(ThumbnailCache& cache) { return ThumbnailCacheProbe(cache); }

}  // namespace tallowmere::app
