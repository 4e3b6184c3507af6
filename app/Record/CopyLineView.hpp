#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/Appearance/Colour.hpp"
#include "core/Library/CopyLine.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;

namespace tallowmere::app {

class LinkButton;

// The line that tells where the Markdown copy of the open record's transcript was kept, or why it
// was not written; once the copy exists, a link shows it in the file manager.
class CopyLineView final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class CopyLineViewParts;

 public:
  CopyLineView(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);

  static std::string words(const L10n::Strings& strings, const CopyLine& line);
  // Shows the line's words, or nothing at all when there is no line.
  void showLine(const std::optional<CopyLine>& line);
  void setAppearance(Appearance appearance);
  // What the link does: reveals the copy.
  std::function<void()> showCopy;

  LinkButton& link() const { return *link_; }

 private:
  const L10n::Strings& strings_;
  QLabel* words_;
  LinkButton* link_;
  std::optional<CopyLine> shown_;
  bool everShown_ = false;
};

}  // namespace tallowmere::app
