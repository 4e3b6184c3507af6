#pragma once

#include <mutex>

namespace tallowmere {

class SQLiteConnection;

// A step of the store's long work under way (the steps after a first launch's listing), which a key
// typed in a search makes give way rather than commit. A commit holds every new search off the file
// until its pages are in, so a key that comes while a step works would meet that commit; instead
// the statement under way is stopped (`SQLiteConnection::interrupt`) and the step's transaction
// rolled back, which writes nothing to the file (its pages are still in the cache) and so holds no
// search off. The step is queued again for when the keys pause.
//
// A step moves through two moments under one lock: it begins (from then on a key stops it) and it
// settles (from then on no key does: its commit or rollback runs whole). A key that comes between
// its statements, when there is nothing to interrupt, is kept as a flag that settling reads.
class GivingWayToKeys {
 public:
  // On the store's queue, inside the step's transaction: from now on a key typed stops the
  // statements `db` runs.
  void begin(SQLiteConnection& db);
  // On the store's queue, before the step's commit or rollback: whether a key came since `begin`
  // (the step must give way). Once settled no key reaches the connection.
  bool settle();
  // A key typed, from the window's thread: a step begun and not settled stops.
  void keyTyped();

 private:
  std::mutex lock_;
  SQLiteConnection* working_ = nullptr;  // the step's connection while a key may stop it
  bool keyCame_ = false;
};

}  // namespace tallowmere
