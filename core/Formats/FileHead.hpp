#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"

namespace tallowmere {

// The few facts of a record document that sync and sharing look at, picked from the untyped JSON
// of any version, even one this build cannot open. It keeps the bytes it was read from, so that a
// caller that judges a file by its head sends exactly those bytes and not a later state.
struct FileHead {
  struct ImageHead {
    base::UUID id;
    std::string fileName;  // never holds "/"
    std::string createdAt;
    bool operator==(const ImageHead&) const = default;
  };

  // What lies at a local document's path.
  struct Absent {
    bool operator==(const Absent&) const = default;
  };
  struct Unreadable {
    bool operator==(const Unreadable&) const = default;
  };
  struct NotTheApps {  // read, but no head: the bytes as read, to keep or move without reading again
    base::Bytes data;
    bool operator==(const NotTheApps&) const = default;
  };
  using Local = std::variant<FileHead, NotTheApps, Absent, Unreadable>;

  base::Bytes data;
  std::string kind;
  std::int64_t formatVersion = 0;
  std::string createdAt;  // "updatedAt" where the file has no text "createdAt"
  std::string updatedAt;
  std::vector<ImageHead> images;
  bool completed = false;  // "run" is an object with a text "completedAt"
  std::optional<std::string> recordState;

  // None unless the bytes are a JSON object with a text "kind", a whole "formatVersion" and a text
  // "updatedAt". The times are taken as written, never parsed.
  static std::optional<FileHead> parse(base::ByteView data);
  static Local readLocal(const std::filesystem::path& file);

  bool operator==(const FileHead&) const = default;
};

}  // namespace tallowmere
