#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sharing/SharingSheet.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QVBoxLayout;

namespace tallowmere::app {

class EveryMeetingAnswer;
class LinkButton;

// The lines of every-meeting sharing under the open record's heading, as the library model gives
// them for the record: the person's asks still waiting (with Cancel Request where there is an
// agreement), to whom the record will go or is kept back from (with the toggle), an agreement
// agreed here and not yet in force, and the other side's ask with its answer. A cancel that fails
// shows a line until the next one. The lines are made again only when what they show changed, so
// an answer in progress keeps its state while the same ask is shown.
class EveryMeetingHeadLines final : public QWidget {
 public:
  struct Waiting {
    base::UUID personID{};
    std::string name{};
    std::optional<base::UUID> agreementID{};
    bool operator==(const Waiting&) const = default;
  };
  struct KeptBack {
    std::vector<std::string> names{};
    bool keptBack = false;
    bool operator==(const KeptBack&) const = default;
  };
  struct Ask {
    base::UUID agreementID{};
    std::string name{};
    bool operator==(const Ask&) const = default;
  };
  struct Lines {
    std::vector<Waiting> waiting{};
    std::optional<KeptBack> keptBack{};
    std::optional<std::string> agreedWaiting{};
    std::optional<Ask> ask{};
    bool operator==(const Lines&) const = default;
  };
  struct Acts {
    std::function<void(const base::UUID& agreementID, SharingDone done)> cancelWaiting{};
    std::function<void(bool keptBack)> setKeptBack{};
    std::function<void(const base::UUID& agreementID, SharingDone done)> notNow{};
    std::function<void(const base::UUID& agreementID, SharingDone done)> agree{};
  };

  EveryMeetingHeadLines(const L10n::Strings& strings, Appearance appearance, Acts acts, QWidget* parent = nullptr);

  void show(const Lines& lines);
  const Lines& shown() const { return lines_; }
  bool isEmpty() const;

  QLabel& failureLine() const { return *failure_; }
  EveryMeetingAnswer* answer() const { return answer_; }

 private:
  void rebuild();
  QWidget* waitingRow(const Waiting& waiting);
  QWidget* keptBackRow(const KeptBack& kept);

  const L10n::Strings& strings_;
  Appearance appearance_;
  Acts acts_;
  Lines lines_;
  QVBoxLayout* column_;
  QWidget* rows_ = nullptr;
  EveryMeetingAnswer* answer_ = nullptr;
  QLabel* failure_;
};

}  // namespace tallowmere::app
