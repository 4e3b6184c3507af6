#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tallowmere::app {

// What files dragged over the records list would do: import the audio and video files among
// them, or say why the first other file cannot be imported. Images are neither: they belong to
// a record, so a drag of images alone shows nothing over the list.
struct ListDrop {
  struct None {
    bool operator==(const None&) const = default;
  };
  struct Import {
    std::int64_t count = 0;
    bool operator==(const Import&) const = default;
  };
  struct Refused {
    std::string name;  // a file name from outside: shown as plain text only
    bool operator==(const Refused&) const = default;
  };
  using Invitation = std::variant<None, Import, Refused>;

  std::vector<std::string> audioNames;
  std::int64_t images = 0;
  std::optional<std::string> otherName;

  // Sorts the dragged files' names by extension (compared in lower case).
  static ListDrop of(const std::vector<std::string>& fileNames);
  bool accepts() const { return !audioNames.empty(); }
  Invitation invitation() const;
  static bool isImportable(const std::string& fileName);
  // The extensions of the files that can be imported, in lower case.
  static std::span<const std::string_view> importableExtensions();
};

}  // namespace tallowmere::app
