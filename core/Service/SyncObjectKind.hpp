#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The kind of an object kept in sync; its raw word also names it in paths and object keys.
enum class SyncObjectKind { details, transcript, image, audio, screen, camera, other };

// The kinds whose objects are recording files, uploaded in parts and read by ranges.
constexpr std::array<SyncObjectKind, 3> recordingKinds{SyncObjectKind::audio, SyncObjectKind::screen,
                                                       SyncObjectKind::camera};
constexpr bool isRecording(SyncObjectKind kind) {
  return kind == SyncObjectKind::audio || kind == SyncObjectKind::screen || kind == SyncObjectKind::camera;
}

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::SyncObjectKind> {
  using E = tallowmere::SyncObjectKind;
  static constexpr std::array<std::pair<E, std::string_view>, 7> cases{{
      {E::details, "details"},
      {E::transcript, "transcript"},
      {E::image, "image"},
      {E::audio, "audio"},
      {E::screen, "screen"},
      {E::camera, "camera"},
      {E::other, "other"},
  }};
};
