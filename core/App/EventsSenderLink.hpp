#pragma once

namespace tallowmere {

// What the application model asks of the usage-event sender. Until the sender exists the model
// holds `NoEventsSender`: the events stay in their queue, nothing is sent.
class EventsSenderLink {
 public:
  virtual ~EventsSenderLink() = default;
  // Starts the network watch, the hourly loop and a first drain.
  virtual void start() = 0;
  // Starts a drain of the event queue unless one runs.
  virtual void kick() = 0;
};

class NoEventsSender final : public EventsSenderLink {
 public:
  void start() override {}
  void kick() override { ++kicks; }

  int kicks = 0;
};

}  // namespace tallowmere
