#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace marlowgate {

// A stored record type lists the paths of its JSON members, so that its format can be documented
// and the documentation compared with the code: "id", a nested record's members as "camera.length",
// the members of records in a list as "tracks[].devices[].name".
//
//   struct Track { ...  static std::vector<std::string> fieldPaths(); };
//   std::vector<std::string> Track::fieldPaths() {
//     return marlowgate::concatPaths({"kind", "length"}, marlowgate::fieldPaths<Device>("devices[]"));
//   }
template <typename T>
concept DocumentedFields = requires {
  { T::fieldPaths() } -> std::convertible_to<std::vector<std::string>>;
};

// T's paths, each preceded by `prefix` and ".".
template <DocumentedFields T>
std::vector<std::string> fieldPaths(std::string_view prefix) {
  std::vector<std::string> paths = T::fieldPaths();
  for (auto& path : paths) path = std::string(prefix) + "." + path;
  return paths;
}

// The lists one after the other.
template <typename... Lists>
std::vector<std::string> concatPaths(std::vector<std::string> first, const Lists&... rest) {
  (first.insert(first.end(), rest.begin(), rest.end()), ...);
  return first;
}

}  // namespace marlowgate
