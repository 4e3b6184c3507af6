#pragma once

// Codings of the closed lists that results and transcripts share with the settings and the capture
// seam. Include only in .cpp files that code documents.

#include "base/EnumText.hpp"
#include "core/Capture/DeviceKinds.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "packages/formats/Codec.hpp"

namespace tallowmere::codecs {

inline const marlowgate::Codec<RecordingSource>& source() {
  static const auto codec = marlowgate::textCodec<RecordingSource>(toText, recordingSourceFromText);
  return codec;
}

inline const marlowgate::Codec<TranscriptionEngine>& engine() {
  static const auto codec = marlowgate::textCodec<TranscriptionEngine>(base::toText<TranscriptionEngine>,
                                                                       base::fromText<TranscriptionEngine>);
  return codec;
}

}  // namespace tallowmere::codecs
