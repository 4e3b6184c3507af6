#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <optional>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/Key.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// The one-line refusal of an account sheet: plain text in the error colour, wrapping to its full
// height.
class AccountRefusal : public QLabel {
 public:
  AccountRefusal(const QString& text, Appearance appearance, QWidget* parent = nullptr);
  void setLook(Appearance appearance);
  // Shows the sentence, or nothing at all when there is none: no empty line holds its place.
  void setSentence(const std::optional<QString>& sentence);
};

// A labelled text field of the account sheets. Under the field it shows the refusal of the last
// attempt when there is one (and the field gets the error edge), otherwise its explanatory line
// when it has one. The label is the field's spoken name, so assistive technologies read it once.
class AccountField : public QWidget {
 public:
  struct Options {
    bool secure = false;
    std::optional<L10n::Key> placeholder = std::nullopt;
    bool monospaced = false;
    // Read in place of the label by assistive technologies.
    std::optional<L10n::Key> accessibilityText = std::nullopt;
  };

  // `identifier` names the field ("account.field.email").
  AccountField(const L10n::Strings& strings, Appearance appearance, L10n::Key label, const char* identifier,
               Options options, QWidget* parent = nullptr);

  QLineEdit& field() { return *field_; }
  QString text() const { return field_->text(); }
  // Sets the text without the person's edit signal (`textEdited`) firing.
  void setText(const QString& text);

  void setLine(std::optional<QString> line);
  void setRefusal(std::optional<QString> refusal);
  bool refused() const { return refusal_.has_value(); }
  // The line or refusal under the field; hidden when there is neither.
  QLabel& under() { return *under_; }

  void setLook(Appearance appearance);

 private:
  void showUnder();

  Appearance appearance_;
  QLabel* label_;
  QLineEdit* field_;
  QLabel* under_;
  std::optional<QString> line_;
  std::optional<QString> refusal_;
};

}  // namespace tallowmere::app
