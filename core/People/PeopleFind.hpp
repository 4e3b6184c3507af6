#pragma once

#include <string>
#include <string_view>

namespace tallowmere {

// The find field of the people and series screens. A name matches when it, or one of its words
// (parts between spaces), begins with the typed text, letter case and accents aside; a blank
// text matches every name.
class PeopleFind {
 public:
  explicit PeopleFind(std::string_view typed);

  bool matches(std::string_view name) const;

 private:
  std::string folded_;
};

}  // namespace tallowmere
