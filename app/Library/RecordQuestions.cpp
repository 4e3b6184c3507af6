#include "app/Library/RecordQuestions.hpp"

#include <algorithm>

#include "core/Library/LibraryModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using A = L10n::Argument;

QString text(const std::string& words) { return QString::fromStdString(words); }

}  // namespace

RecordQuestions::RecordQuestions(LibraryModel& library, const L10n::Strings& strings, QWidget& window)
    : library_(library), strings_(strings), window_(window) {}

std::optional<DestructiveQuestionSheet::Question> RecordQuestions::deletion(const std::set<base::UUID>& ids) const {
  DestructiveQuestionSheet::Question question{.title = {},
                                              .message = {},
                                              .act = text(strings_.words(L10n::libraryDeleteConfirm)),
                                              .actIdentifier = "library.delete.confirm",
                                              .cancel = text(strings_.words(L10n::libraryDeleteCancel)),
                                              .other = std::nullopt,
                                              .confirm = {}};
  std::weak_ptr<LibraryModel> library = library_.weak_from_this();
  if (ids.size() == 1) {
    const auto& rows = library_.rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const LibraryRow& r) { return r.id == *ids.begin(); });
    if (row == rows.end()) return std::nullopt;
    const std::string title = row->title.empty() ? strings_.words(L10n::libraryUntitled) : row->title;
    question.title = text(strings_.fill(L10n::libraryDeleteTitleFormat, {A::text("title", title)}));
    question.message = text(strings_.words(L10n::libraryDeleteDetail));
    question.confirm = [library, id = row->id] {
      if (auto model = library.lock()) model->deleteRecord(id);
    };
    return question;
  }
  const auto deletable = library_.deletable(ids);
  if (deletable.empty()) return std::nullopt;
  const auto count = static_cast<std::int64_t>(deletable.size());
  question.title = text(strings_.fill(L10n::libraryDeleteTitleManyFormat, {A::count("count", count)}));
  std::string message = strings_.fill(L10n::libraryDeleteDetailManyFormat, {A::count("count", count)});
  if (deletable.size() < ids.size()) message += " " + strings_.words(L10n::libraryDeleteRecordingStays);
  question.message = text(message);
  question.confirm = [library, deletable] {
    if (auto model = library.lock()) model->deleteRecords(deletable);
  };
  return question;
}

void RecordQuestions::askToDelete(const std::set<base::UUID>& ids) {
  auto question = deletion(ids);
  if (!question) return;
  if (ids.size() == 1 && *library_.selection != *ids.begin()) library_.select(*ids.begin());
  ask(std::move(*question));
}

void RecordQuestions::ask(DestructiveQuestionSheet::Question question) {
  auto* sheet = new DestructiveQuestionSheet(std::move(question), &window_);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(sheet, &QDialog::finished, &window_, [this] {
    if (closed) closed();
  });
  shown_ = sheet;
  sheet->open();
}

}  // namespace tallowmere::app
