/*
 * Compares UTF-8 names through an ICU collator that is set up once in the constructor. Opening
 * falls back from the requested locale to the root locale, and comparing falls back to plain byte
 * order when there is no collator or ICU reports an error.
 */
#include "core/Formatting/StandardCollation.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <string>

namespace tallowmere {

struct StandardCollation::Collator {
  std::unique_ptr<icu::Collator> icu;
};

StandardCollation::StandardCollation(std::string_view locale) : collator_(std::make_unique<Collator>()) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale chosen = locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
  collator_->icu.reset(icu::Collator::createInstance(chosen, status));
  if (U_FAILURE(status) || !collator_->icu) {
    // ICU calls do nothing when handed a failed status, so it is cleared before the root locale is
    // tried.
    status = U_ZERO_ERROR;
    collator_->icu.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  if (!collator_->icu) return;
  // Secondary strength: letters and accents count, case does not.
  collator_->icu->setStrength(icu::Collator::SECONDARY);
  collator_->icu->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  // With normalization on, an accented letter compares alike whether stored as one code point or
  // as letter plus combining mark.
  collator_->icu->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
}

StandardCollation::~StandardCollation() = default;

int StandardCollation::compare(std::string_view a, std::string_view b) const {
  if (!collator_->icu) return a.compare(b);
  UErrorCode status = U_ZERO_ERROR;
  auto order = collator_->icu->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                           icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  if (U_FAILURE(status)) return a.compare(b);
  return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
}

}  // namespace tallowmere
