#pragma once

#include <cstdint>

namespace tallowmere::AnswerLimits {

// The most bytes of an answer's body that are read for each kind of call; past it, reading stops,
// nothing of the answer is kept, and the call ends as a bad answer. Each fits the largest thing
// the call can carry, so that no answer can make the program hold more than that.

// A call's JSON answer (a session, a listing, a page of the change feed) and the configuration
// envelope: small documents, the largest a page of the feed.
inline constexpr std::int64_t json = std::int64_t{4} << 20;
// A synced object from storage: the largest is a sealed image, 25 MiB (the record sync sends no
// image of more than 25 MiB less the seal's 92 bytes).
inline constexpr std::int64_t syncedObject = 26'214'400;
// What storage says to a PUT: read for its status alone.
inline constexpr std::int64_t storageReply = std::int64_t{64} << 10;

}  // namespace tallowmere::AnswerLimits
