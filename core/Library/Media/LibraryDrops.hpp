#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/Observed.hpp"
#include "core/Library/Media/DragKinds.hpp"
#include "core/Library/Media/DroppedImage.hpp"

namespace tallowmere {

class LibraryModel;

// The window-independent side of drops on the library window: what may drop where, the hint
// shown while a drag hovers, and carrying a drop out. Audio files on the records list become
// imports; images on a turn of the open record land at that turn's start; images on the images
// view are placed by the time they were taken. Main thread only; owned by the library model
// (`LibraryModel::media().drops`), which it does not keep alive.
class LibraryDrops {
 public:
  struct Turn {
    std::int64_t index = 0;
    double time = 0;  // the turn's start, seconds of the recording
    bool operator==(const Turn&) const = default;
  };
  struct List {
    bool operator==(const List&) const = default;
  };
  struct ImagesView {
    bool operator==(const ImagesView&) const = default;
  };
  using Target = std::variant<Turn, List, ImagesView>;

  // The hint: files the list would import, the file it refuses, the turn images would land on,
  // the images view, or nothing.
  struct ListCount {
    std::int64_t count = 0;
    bool operator==(const ListCount&) const = default;
  };
  struct Refused {
    std::string name;
    bool operator==(const Refused&) const = default;
  };
  struct None {
    bool operator==(const None&) const = default;
  };
  using Invitation = std::variant<ListCount, Refused, Turn, None, ImagesView>;

  explicit LibraryDrops(LibraryModel& library);

  base::Observed<Invitation> invitation;

  bool accepts(const DragKinds& kinds, const Target& on) const;
  // A drag entered the target.
  void dragOver(const DragKinds& kinds, const Target& on);
  // The drag left the target.
  void dragEnded();
  // Files dropped on the list: the accepted ones go to the imports. The number taken.
  std::int64_t dropAudio(const std::vector<std::filesystem::path>& files);
  // Images dropped on a turn or the images view; the number added.
  std::int64_t dropImages(const std::vector<DroppedImage>& images, const Target& on);
  // The bytes of one image that came without a file; whether it was added.
  bool dropImage(base::Bytes bytes, const Target& on);

 private:
  LibraryModel& library_;
};

}  // namespace tallowmere
