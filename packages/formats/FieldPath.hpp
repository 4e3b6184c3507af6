#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "packages/formats/FormatFailure.hpp"

namespace marlowgate {

// One step of the way from the top of a document to a member, kept on the stack while coding; the
// path text is only built when something fails, so that successful coding pays nothing for it.
struct FieldPath {
  const FieldPath* parent = nullptr;
  std::string_view key;
  std::size_t index = 0;
  bool isIndex = false;

  FieldPath member(std::string_view name) const { return {this, name, 0, false}; }
  FieldPath element(std::size_t position) const { return {this, {}, position, true}; }
  // "tracks[2].devices[0].name"; the root itself is empty.
  std::string text() const;
};

// The first failure met while coding one value; later failures are ignored.
struct CodingState {
  std::optional<FieldError> error;

  bool failed() const { return error.has_value(); }
  void fail(FormatFailure failure, const FieldPath& at) {
    if (!error) error = FieldError{failure, at.text()};
  }
};

}  // namespace marlowgate
