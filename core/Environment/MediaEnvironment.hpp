#pragma once

#include <functional>
#include <memory>

#include "core/Formats/DeviceKinds.hpp"

namespace tallowmere {

class ImageMetadata;
class TextRecognizer;
class TrackPlayback;

// What the library's media need from outside: playing a recording's tracks back, the kind of
// device it plays on, the text in screenshots and the dates in dropped images.
struct MediaEnvironment {
  std::shared_ptr<TrackPlayback> trackPlayback;
  std::function<AudioDeviceKind()> outputDeviceKind;
  std::shared_ptr<TextRecognizer> textRecognizer;
  // The capture dates in dropped images' metadata.
  std::shared_ptr<ImageMetadata> imageMetadata;
};

}  // namespace tallowmere
