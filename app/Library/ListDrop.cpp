/*
 * Sorts file names by extension into audio or video, images and others, and from that decides what
 * a drop would do. `of` does the sorting and `invitation` reads its result; the files themselves
 * are never opened.
 */
#include "app/Library/ListDrop.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace tallowmere::app {
namespace {

// Entries are lower case without the dot, the form `extension` returns; an entry written otherwise
// would never match.
constexpr std::array<std::string_view, 10> audioExtensions{"m4a", "aac", "mp3", "wav", "aif",
                                                           "aiff", "caf", "mp4", "m4v", "mov"};
constexpr std::array<std::string_view, 8> imageExtensions{"png", "jpg", "jpeg", "heic", "tif", "tiff", "gif", "webp"};

std::string extension(const std::string& fileName) {
  // "Talk.M4A" gives ".M4A", then "m4a". A name with no extension, or one such as ".mp3" whose
  // only dot leads it, gives an empty string and counts as another file.
  auto ext = std::filesystem::path(fileName).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  // Taken as unsigned char because tolower is undefined for negative values, which bytes of
  // non-ASCII names can be.
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

template <std::size_t N>
bool among(const std::array<std::string_view, N>& list, const std::string& ext) {
  return std::ranges::find(list, ext) != list.end();
}

}  // namespace

bool ListDrop::isImportable(const std::string& fileName) { return among(audioExtensions, extension(fileName)); }

std::span<const std::string_view> ListDrop::importableExtensions() { return audioExtensions; }

ListDrop ListDrop::of(const std::vector<std::string>& fileNames) {
  ListDrop drop;
  for (const auto& name : fileNames) {
    const auto ext = extension(name);
    if (among(audioExtensions, ext))
      drop.audioNames.push_back(name);
    else if (among(imageExtensions, ext))
      ++drop.images;
    else if (!drop.otherName)
      drop.otherName = name;
  }
  return drop;
}

// Importable files win over all else: two mp3, a png and a pdf give Import with 2. A png with a
// pdf gives None, a pdf alone is refused by name, and an empty drag gives None.
ListDrop::Invitation ListDrop::invitation() const {
  if (!audioNames.empty()) return Import{static_cast<std::int64_t>(audioNames.size())};
  if (images == 0 && otherName) return Refused{*otherName};
  return None{};
}

}  // namespace tallowmere::app
