#include "core/Account/RecoveryKey.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/Random.hpp"
#include "base/SecretBytes.hpp"
#include "core/Formatting/UnicodeText.hpp"

namespace tallowmere {

namespace {

constexpr std::size_t recoverySymbolCount = 32;
constexpr std::size_t recoveryGroupedCount = recoverySymbolCount + recoverySymbolCount / 4 - 1;

// The value a typed character stands for, or -1 when it is no symbol. Characters that are only
// skipped are handled before this.
int recoverySymbolValue(UChar32 character) {
  if (character == 'I' || character == 'L') return 1;
  if (character == 'O') return 0;
  if (character > 0x7F) return -1;
  auto found = RecoveryKey::alphabet.find(static_cast<char>(character));
  return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

bool recoverySkipped(UChar32 character) {
  return character == ' ' || character == '-' || character == '\t' || character == '\n';
}

// Wipes a text's buffer when it goes: the typed key, upper-cased, is the key itself.
class WipedUnicode {
 public:
  explicit WipedUnicode(icu::UnicodeString& text) : text_(text) {}
  ~WipedUnicode() {
    if (auto* buffer = text_.getBuffer(text_.length()); buffer) {
      base::wipe({reinterpret_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(text_.getCapacity()) * 2});
      text_.releaseBuffer(0);
    }
  }
  WipedUnicode(const WipedUnicode&) = delete;
  WipedUnicode& operator=(const WipedUnicode&) = delete;

 private:
  icu::UnicodeString& text_;
};

// The typed text's symbol values, or none when a character is no symbol. Upper-cased in the root
// locale, so "i" is always "I" (never the dotted capital of Turkish), and walked grapheme by
// grapheme so that a letter with a combining accent is one unreadable character.
std::optional<std::vector<int>> recoveryValues(std::string_view typed) {
  auto text = unicode(typed);
  const WipedUnicode wipedText(text);
  text.toUpper(icu::Locale::getRoot());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> graphemes(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return std::nullopt;
  graphemes->setText(text);
  std::vector<int> values;
  // Room for one more than a key has, where reading stops: growing would leave symbols behind.
  values.reserve(recoverySymbolCount + 1);
  for (int32_t start = graphemes->first(), end = graphemes->next(); end != icu::BreakIterator::DONE;
       start = end, end = graphemes->next()) {
    UChar32 character = text.char32At(start);
    if (end - start != U16_LENGTH(character)) return std::nullopt;  // a cluster of several code points
    if (recoverySkipped(character)) continue;
    int value = recoverySymbolValue(character);
    if (value < 0) return std::nullopt;
    values.push_back(value);
    if (values.size() > recoverySymbolCount) return std::nullopt;
  }
  return values;
}

}  // namespace

RecoveryKey::~RecoveryKey() { base::wipe(bytes_); }

RecoveryKey RecoveryKey::make() {
  RecoveryKey key;
  base::fillRandom(key.bytes_);
  return key;
}

std::optional<RecoveryKey> RecoveryKey::fromBytes(base::ByteView bytes) {
  if (bytes.size() != byteCount) return std::nullopt;
  RecoveryKey key;
  std::copy(bytes.begin(), bytes.end(), key.bytes_.begin());
  return key;
}

std::optional<RecoveryKey> RecoveryKey::parse(std::string_view typed) {
  auto values = recoveryValues(typed);
  // The symbols are the key in another form.
  const auto wiped = [&] {
    if (values) base::wipe({reinterpret_cast<std::uint8_t*>(values->data()), values->capacity() * sizeof(int)});
  };
  if (!values || values->size() != recoverySymbolCount) {
    wiped();
    return std::nullopt;
  }
  RecoveryKey key;
  std::uint32_t held = 0;
  int heldBits = 0;
  std::size_t next = 0;
  for (int value : *values) {
    held = (held << 5) | static_cast<std::uint32_t>(value);
    heldBits += 5;
    if (heldBits >= 8) {
      heldBits -= 8;
      key.bytes_[next++] = static_cast<std::uint8_t>(held >> heldBits);
      held &= (1u << heldBits) - 1;
    }
  }
  wiped();
  return key;
}

SecretText RecoveryKey::characters() const {
  SecretText out(recoverySymbolCount);
  std::uint32_t held = 0;
  int heldBits = 0;
  for (auto byte : bytes_) {
    held = (held << 8) | byte;
    heldBits += 8;
    while (heldBits >= 5) {
      heldBits -= 5;
      out.push_back(alphabet[(held >> heldBits) & 0x1F]);
      held &= (1u << heldBits) - 1;
    }
  }
  return out;
}

SecretText RecoveryKey::grouped() const {
  const auto symbols = characters();
  SecretText out(recoveryGroupedCount);
  for (std::size_t i = 0; i < symbols.size(); i += 4) {
    if (i > 0) out.push_back(' ');
    out.append(symbols.view().substr(i, 4));
  }
  return out;
}

std::array<SecretText, 2> RecoveryKey::lines() const {
  const auto text = grouped();
  const auto half = text.size() / 2;  // the space between the fourth and fifth groups
  std::array<SecretText, 2> lines{SecretText(half), SecretText(half)};
  lines[0].append(text.view().substr(0, half));
  lines[1].append(text.view().substr(half + 1));
  return lines;
}

SecretText RecoveryKey::fileText(std::string_view sentence) const {
  const auto groups = grouped();
  SecretText out(groups.size() + 2 + sentence.size() + 1);
  out.append(groups.view());
  out.append("\n\n");
  out.append(sentence);
  out.append("\n");
  return out;
}

bool RecoveryKey::check(std::string_view typed) const {
  auto read = parse(typed);
  return read && *read == *this;
}

}  // namespace tallowmere
