#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/App/OwnKeyField.hpp"

namespace tallowmere {

// The person's own key for the outside speech-to-text service, as the set-up keeps it: the field
// the settings show, its entry, check, replacement and removal, and what transcriptions learn of
// it. `SetupModel::ownKey` answers it. Main thread only.
class SetupOwnKey {
 public:
  // The outside service's keys are far longer; a shorter text is a key still being typed.
  static constexpr std::size_t shortestPlausibleKey = 20;
  // Whether the typed text, trimmed, is long enough to be a whole key and worth a check.
  static bool isPlausibleKey(const std::string& typed);

  virtual const OwnKeyField& key() const = 0;
  virtual const std::optional<OwnKeyField>& replacedKey() const = 0;
  virtual bool replacementRefused() const = 0;
  virtual void enterKey(const std::string& typed) = 0;
  virtual void keyWasEdited() = 0;
  virtual void replaceKey() = 0;
  virtual void removeKey() = 0;
  virtual void markKeyRejected() = 0;
  // A transcription through the own key went through: an unchecked key is valid after all.
  virtual void markKeyWorked() = 0;
  // The models document changed on disk: a saved key that could not be checked is checked again,
  // at the address the document names now.
  virtual void modelsDocumentChanged() = 0;

 protected:
  ~SetupOwnKey() = default;
};

}  // namespace tallowmere
