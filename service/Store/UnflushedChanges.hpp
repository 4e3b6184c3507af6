#pragma once

#include "service/Store/ServiceRows.hpp"

namespace tallowmere::service {

// Whether a change may be answered once committed but before it is flushed to the disk, left for
// the next flushed commit to carry there (a log is flushed in order, so that commit carries every
// one before it): a change of uploads not yet committed and nothing else (an upload's start, its
// part addresses, a storage write of its body or of one of its parts), writing rows and removing
// none. A crash of the machine (a killed process loses nothing) can lose such changes and no
// other, and what is lost costs the computer a redo, never a person's data: a part written to an
// upload the service no longer holds is answered "sync.upload_missing", a commit of an upload
// missing its bytes is refused, and the computer, which keeps every file until its commit is
// acknowledged, starts the upload again. Everything else (a commit of an upload, an upload aborted,
// refused or swept away, accounts, sessions, keys, devices, deletions, shares and their parts,
// reports) is flushed before its answer.
bool changeMayWaitForFlush(const ServiceChange& change);

}  // namespace tallowmere::service
