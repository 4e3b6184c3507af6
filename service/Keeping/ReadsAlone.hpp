#pragma once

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
  void writeEnters() {
    std::unique_lock held(lock_);
    turn_.wait(held, [&] { return reads_ == 0; });
    ++writes_;
  }
  void writeLeaves() {
    std::lock_guard held(lock_);
    if (--writes_ == 0 && reads_ > 0) turn_.notify_all();
  }
  void readEnters() {
    std::unique_lock held(lock_);
    ++reads_;
    turn_.wait(held, [&] { return writes_ == 0; });
  }
  void readLeaves() {
    std::lock_guard held(lock_);
    if (--reads_ == 0) turn_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable turn_;
  int writes_ = 0;  // in the tables
  int reads_ = 0;   // alone, waiting or served
};

}  // namespace tallowmere::service
