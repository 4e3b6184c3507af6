#pragma once

#include <string>
#include <variant>

namespace tallowmere {

// Why the import queue would not take a file. Every name is a file name from outside: shown as
// plain text only.
struct ImportRefusal {
  // Not a kind of file the queue imports.
  struct Kind {
    std::string name;
    bool operator==(const Kind&) const = default;
  };
  // Longer than the longest recording allowed.
  struct TooLong {
    std::string name;
    double length = 0;   // seconds
    double maximum = 0;  // seconds
    bool operator==(const TooLong&) const = default;
  };
  // Its audio cannot be read.
  struct Undecodable {
    std::string name;
    bool operator==(const Undecodable&) const = default;
  };
  std::variant<Kind, TooLong, Undecodable> value;
  bool operator==(const ImportRefusal&) const = default;
};

}  // namespace tallowmere
