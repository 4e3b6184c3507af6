/*
 * Turns typed facts about a transcription into usage events. The builders share one path: each
 * argument is wrapped in an EventValue that fits its type, and the kind and the keyed values then
 * go to EventMaker::make. Nothing is kept between calls, so no builder depends on another having
 * run. Start, completion and failure carry a recordID, which lets them be matched when the caller
 * passes the same one.
 */
#include "core/Events/TranscriptionEvents.hpp"

#include "core/Events/EventMaker.hpp"

namespace tallowmere::events {

using marlowgate::EventToken;
using marlowgate::EventValue;
using Kind = TallowmereEvent::Kind;

TallowmereEvent transcriptionStarted(usage::EngineWord engine, usage::LengthBucket length, std::int64_t audioMinutes,
                                     const base::UUID& recordID) {
  // The keys are plain strings that the compiler can't check against anything, so a changed
  // spelling here changes the event itself.
  return EventMaker::make(Kind::transcriptionStarted, {{"engine", EventValue::token(usage::token(engine))},
                                                       {"length", EventValue::token(usage::token(length))},
                                                       {"audioMinutes", EventValue::count(audioMinutes)},
                                                       {"recordID", EventValue::uuid(recordID)}});
}

TallowmereEvent transcriptionCompleted(usage::EngineWord engine, usage::LengthBucket length,
                                       usage::LengthBucket duration, std::int64_t audioMinutes,
                                       const base::UUID& recordID, std::int64_t seconds) {
  // length and duration share one type, and so do audioMinutes and seconds, so a call with either
  // pair swapped still compiles. Check the argument order at the call.
  return EventMaker::make(Kind::transcriptionCompleted, {{"engine", EventValue::token(usage::token(engine))},
                                                         {"length", EventValue::token(usage::token(length))},
                                                         {"duration", EventValue::token(usage::token(duration))},
                                                         {"audioMinutes", EventValue::count(audioMinutes)},
                                                         {"recordID", EventValue::uuid(recordID)},
                                                         {"seconds", EventValue::count(seconds)}});
}

TallowmereEvent transcriptionFailed(ErrorCode code, std::int64_t partsDone, std::int64_t partsMissing,
                                    usage::EngineWord engine, const base::UUID& recordID) {
  // The code's word comes from literal(code) and is wrapped in an EventToken here, while the
  // engine's comes ready made from usage::token.
  return EventMaker::make(Kind::transcriptionFailed, {{"code", EventValue::token(EventToken(literal(code)))},
                                                      {"parts_done", EventValue::count(partsDone)},
                                                      {"parts_missing", EventValue::count(partsMissing)},
                                                      {"engine", EventValue::token(usage::token(engine))},
                                                      {"recordID", EventValue::uuid(recordID)}});
}

TallowmereEvent transcriptSaved(usage::EngineWord engine, usage::SaveTiming timing) {
  // Without a recordID, a save can't be tied to its recording by the event's own properties.
  return EventMaker::make(Kind::transcriptSaved, {{"engine", EventValue::token(usage::token(engine))},
                                                  {"timing", EventValue::token(usage::token(timing))}});
}

TallowmereEvent transcriptionRetried(usage::RetrySource from) {
  return EventMaker::make(Kind::transcriptionRetried, {{"from", EventValue::token(usage::token(from))}});
}

}  // namespace tallowmere::events
