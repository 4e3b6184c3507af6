#pragma once

#include <memory>
#include <string_view>

namespace tallowmere {

// The order in which a file browser lists names: digits compared by value ("Room 2" before
// "Room 10"), case ignored, accents counted. Each object holds its own collator; use it on one
// thread at a time.
class StandardCollation {
 public:
  // `locale` is an ICU locale name ("de", "en_US"); "" takes the program's default locale.
  explicit StandardCollation(std::string_view locale);
  ~StandardCollation();
  StandardCollation(const StandardCollation&) = delete;
  StandardCollation& operator=(const StandardCollation&) = delete;

  // Negative, zero or positive as `a` sorts before, with or after `b`.
  int compare(std::string_view a, std::string_view b) const;
  bool less(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

 private:
  struct Collator;  // ICU's, kept out of this header
  std::unique_ptr<Collator> collator_;
};

}  // namespace tallowmere
