#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "packages/formats/ObjectReader.hpp"

namespace marlowgate {

class FieldLister;

// A record type names its paths when its namespace declares `void listFields(FieldLister&, const
// Record&)`: the record's one list of fields run a third time, beside `decode` and `encode`
// (RecordCoding.hpp makes the three from that list).
template <typename T>
concept ListedRecord = requires(FieldLister& out, const T& record) {
  listFields(out, record);
};

// The third coder of a record's field list: it reads and writes nothing and names each member's
// path instead, in the list's order, so that a document's paths cannot differ from what its
// reader reads and its writer writes. "id"; a nested record's members as "camera.length"; the
// members of records in a list as "tracks[].devices[].name"; a list of values as "sources[]"; the
// values of a map as "values.*". A member coded with a codec is a value, whatever its type.
class FieldLister {
 public:
  explicit FieldLister(std::vector<std::string>& paths, std::string prefix = {})
      : paths_(paths), prefix_(std::move(prefix)) {}

  template <typename T>
  void field(std::string_view key, const T&) {
    add<T, void>(prefix_ + std::string(key));
  }
  template <typename T, typename E>
  void field(std::string_view key, const T&, const Codec<E>&) {
    add<T, E>(prefix_ + std::string(key));
  }
  template <typename T, typename D>
  void fieldOr(std::string_view key, const T& member, D&&) {
    field(key, member);
  }

 private:
  // E is the type a codec codes (void when none): it ends the walk as a value.
  template <typename T, typename E>
  void add(std::string path) {
    if constexpr (std::is_same_v<T, E>) {
      paths_.push_back(std::move(path));
    } else if constexpr (coding::IsOptional<T>::value) {
      add<typename T::value_type, E>(std::move(path));
    } else if constexpr (coding::IsVector<T>::value) {
      add<typename T::value_type, E>(path + "[]");
    } else if constexpr (coding::IsTextMap<T>::value) {
      add<typename T::mapped_type, E>(path + ".*");
    } else if constexpr (ListedRecord<T>) {
      FieldLister nested(paths_, path + ".");
      listFields(nested, T{});
    } else {
      paths_.push_back(std::move(path));
    }
  }

  std::vector<std::string>& paths_;
  std::string prefix_;
};

// The paths of a record type, from its list of fields.
template <ListedRecord T>
std::vector<std::string> listedPaths() {
  std::vector<std::string> paths;
  FieldLister out(paths);
  listFields(out, T{});
  return paths;
}

// The same, listed once for the run: what a record's `fieldPaths()` hands out by reference.
template <ListedRecord T>
const std::vector<std::string>& listedPathsOnce() {
  static const std::vector<std::string> paths = listedPaths<T>();
  return paths;
}

}  // namespace marlowgate
