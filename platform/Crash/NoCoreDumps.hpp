#pragma once

namespace tallowmere::platform {

// Keeps this process's memory (the account key, transcripts) out of core files. At start-up,
// before any secret is read: the core size limit goes to zero, soft and hard, which stops the
// kernel's own core file and makes the system's crash collectors drop the dump, and the dump filter
// leaves out every anonymous mapping should something still write one. The program's own crash
// capture (CrashHandler) needs no core. The process stays "dumpable": that flag would also make
// its /proc entries the administrator's, and the desktop portals and the sound server then refuse
// it, since they identify a client by its /proc entry.
namespace NoCoreDumps {

// Whether both took hold.
bool apply();

}  // namespace NoCoreDumps
}  // namespace tallowmere::platform
