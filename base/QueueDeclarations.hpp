#pragma once

// The two queues by name, for a header that holds or takes them without including their
// definitions (the way <iosfwd> names the streams).
namespace base {
class MainQueue;
class SerialQueue;
}  // namespace base
