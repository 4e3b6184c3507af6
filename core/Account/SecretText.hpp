#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallowmere {

// A text that is a secret (a recovery key written out): one buffer, wiped when the text goes, before
// it grows and when it is moved away from, so that no freed or stale memory keeps the text. It is
// never copied.
class SecretText {
 public:
  SecretText() = default;
  // Room for `capacity` characters up front, so that writing the text never grows it.
  explicit SecretText(std::size_t capacity);
  ~SecretText();
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  void append(std::string_view more);
  void push_back(char character) { append({&character, 1}); }

  std::string_view view() const { return text_; }
  // The text as the C library and Qt take it; it stays this object's.
  const std::string& text() const { return text_; }
  std::size_t size() const { return text_.size(); }
  bool operator==(std::string_view other) const { return view() == other; }

 private:
  void wipe();

  std::string text_;
};

}  // namespace tallowmere
