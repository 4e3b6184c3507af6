#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tallowmere::service {

// Keeps the requests that may change the tables out of them while a read is served alone: a read
// whose answer went with tables put back is served again once no change that might fail is in them,
// so that it sees only what the store holds and waits on nothing that can be put back. Writes meet
// it only while such a read waits or runs; they never wait for one another.
class ReadsAlone {
 public:
  // A write's stay in the tables, from before it reaches them until its change is kept or refused.
  class Write {
   public:
    explicit Write(ReadsAlone& gate) : gate_(gate) { gate_.writeEnters(); }
    ~Write() { gate_.writeLeaves(); }
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;

   private:
    ReadsAlone& gate_;
  };
  // A read served alone: it waits for the writes in the tables to end, and writes that come after it
  // wait for it (and every other read alone) to end.
  class Read {
   public:
    explicit Read(ReadsAlone& gate) : gate_(gate) { gate_.readEnters(); }
    ~Read() { gate_.readLeaves(); }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;

   private:
    ReadsAlone& gate_;
  };

 private:
  // A write counts itself in first and then looks for a read alone, a read the other way round
  // (each in one order over both counts): one of the two always sees the other. So a write takes no
  // lock unless a read alone waits or runs; the requests of a group, all woken together, leave
  // without meeting on one.
  void writeEnters() {
    while (true) {
      writes_.fetch_add(1);
      if (reads_.load() == 0) return;
      writeLeaves();
      std::unique_lock held(lock_);
      turn_.wait(held, [&] { return reads_.load() == 0; });
    }
  }
  void writeLeaves() {
    if (writes_.fetch_sub(1) == 1 && reads_.load() > 0) {
      std::lock_guard held(lock_);
      turn_.notify_all();
    }
  }
  void readEnters() {
    reads_.fetch_add(1);
    std::unique_lock held(lock_);
    turn_.wait(held, [&] { return writes_.load() == 0; });
  }
  void readLeaves() {
    if (reads_.fetch_sub(1) == 1) {
      std::lock_guard held(lock_);
      turn_.notify_all();
    }
  }

  // Taken only to wait and to wake: the counts are each changed before a waiter is woken under it.
  std::mutex lock_;
  std::condition_variable turn_;
  std::atomic<int> writes_ = 0;  // in the tables
  std::atomic<int> reads_ = 0;   // alone, waiting or served
};

}  // namespace tallowmere::service
