#pragma once

#include <map>
#include <mutex>

struct sqlite3;

namespace tallowmere {

// What an SQL function or table of ours keeps for each connection it is attached to, found again
// by the connection's handle. SQLite owns a value once it is attached: it calls `release` when the
// connection closes (and when the attaching fails), which forgets the value and deletes it.
template <typename Value>
class ConnectionData {
 public:
  static void keep(sqlite3* db, Value* value) {
    std::lock_guard guard(lock_);
    kept_[db] = value;
  }

  static Value* of(sqlite3* db) {
    std::lock_guard guard(lock_);
    auto found = kept_.find(db);
    return found == kept_.end() ? nullptr : found->second;
  }

  // SQLite's destructor for the value: takes it as its user data.
  static void release(void* value) {
    std::lock_guard guard(lock_);
    std::erase_if(kept_, [&](const auto& entry) { return entry.second == value; });
    delete static_cast<Value*>(value);
  }

 private:
  static inline std::mutex lock_;
  static inline std::map<sqlite3*, Value*> kept_;
};

}  // namespace tallowmere
