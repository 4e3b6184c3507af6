#pragma once

#include <filesystem>
#include <string>

struct sqlite3;

namespace tallowmere::service {

// A file layer over SQLite's own, for the store's committing connection: the frames a commit
// appends to the write-ahead log (a frame's head, then its page, one after another) are gathered in
// memory and written as one write once the commit's last frame is in, before SQLite tells any other
// connection that they are there. An object committed alone, twelve frames, is then one system
// call instead of twenty-four, on the one thread that commits. Anything else on the log (a read, a sync, its size, a
// write out of that order, the log begun anew at its head) first writes what is gathered, so the
// file always reads as it would without the layer. It syncs nothing: the store's flush syncs the
// log as before. Every other file the connection opens passes through untouched.
class GatheredLogWrites {
 public:
  // The name that opens the database at `file` through the layer (registered with SQLite on the
  // first call); the plain path when this SQLite reads no such names.
  static std::string databaseName(const std::filesystem::path& file);
  // Whether the connection's database was opened through the layer.
  static bool opensThrough(sqlite3* connection);
};

}  // namespace tallowmere::service
