#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"

namespace tallowmere {

// One usable entry of a document's "images" list.
struct ImageHead {
  base::UUID id;
  std::string fileName;  // never holds "/"
  std::string createdAt;
  bool operator==(const ImageHead&) const = default;
};

// The few facts of a record folder's JSON document read without decoding it: its kind and
// version, its two times as written, the images it lists, whether a transcript's run completed,
// and a details document's state. Any version gives a head, also one this build cannot open;
// judging the kind and version is the caller's. The head keeps the very bytes it was read from,
// so a file judged by its head is sent as it was judged.
struct FileHead {
  base::Bytes data;
  std::string kind;
  std::int64_t formatVersion = 0;
  std::string createdAt;  // "updatedAt" where the file has no text "createdAt"
  std::string updatedAt;
  std::vector<ImageHead> images;
  bool completed = false;  // "run" is an object with a text "completedAt"
  std::optional<std::string> recordState;

  // None unless the bytes are a JSON object with a text "kind", a whole-number "formatVersion"
  // and a text "updatedAt".
  static std::optional<FileHead> parse(base::ByteView bytes);

  bool operator==(const FileHead&) const = default;
};

}  // namespace tallowmere
