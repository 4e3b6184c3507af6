#pragma once

class QThreadPool;

namespace tallowmere::app {

// The threads the windows' own work off the main thread runs on: pictures decoded for a page, a
// file the person chose or dropped read from disk. Never Qt's global pool: the raster paint engine
// splits a frame's fills over that pool and waits for them, so a decode queued there would hold up
// the frame. Owned by the application object (made on its first use, ended with it).
QThreadPool& workPool();

}  // namespace tallowmere::app
