/*
 * Fills the pictures section of the report form from the draft model and keeps the decoded
 * thumbnails it shows. `refresh` compares the draft's picture ids with those shown last; only when
 * they differ does it drop stale thumbnails, ask for new ones and hand the grid a new list, while
 * the hint, the button and the notice line follow the model at every call. A thumbnail that
 * finishes later is reported through `made`, which only asks the grid to repaint.
 */
#include "app/Reports/ReportPictures.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <variant>

#include "app/Meeting/ThumbnailLoader.hpp"
#include "app/Reports/PreparedButton.hpp"
#include "app/Reports/ReportPictureGrid.hpp"
#include "app/Reports/ReportWords.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Reports/ReportDraftModel.hpp"

namespace tallowmere::app::reports {

const QPixmap* ReportThumbnails::picture(const base::UUID& id) const {
  auto found = pictures_.find(id);
  return found == pictures_.end() ? nullptr : &found->second;
}

void ReportThumbnails::want(const base::UUID& id, const std::filesystem::path& file) {
  // An id counts as asked from its first call on, even when the decode fails, so a broken file is
  // not loaded again and again; only `keepOnly` makes the id askable anew.
  if (asked_.contains(id)) return;
  asked_[id] = true;
  ThumbnailLoader::load(file, QSize(cellWidth * 2, cellHeight * 2), this, [this, id](QImage image) {
    // The picture may have left the draft while it was loading. `keepOnly` has then erased its
    // `asked_` entry, and storing the late result would bring back a picture nobody shows.
    if (image.isNull() || !asked_.contains(id)) return;
    pictures_[id] = QPixmap::fromImage(std::move(image));
    if (made) made(id);
  });
}

void ReportThumbnails::keepOnly(const std::vector<base::UUID>& ids) {
  const auto listed = [&](const base::UUID& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  // Both maps are pruned together: an id left in `asked_` would let a late result in, and a
  // picture coming back under that id would not be loaded again.
  std::erase_if(pictures_, [&](const auto& entry) { return !listed(entry.first); });
  std::erase_if(asked_, [&](const auto& entry) { return !listed(entry.first); });
}

ReportPictures::ReportPictures(std::shared_ptr<ReportDraftModel> model, std::function<void()> takeScreenshot,
                               const Look& look, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), look_(look), thumbnails_(new ReportThumbnails(this)) {
  auto* column = columnOn(this, 6);
  auto* header = new QHBoxLayout;
  header->addWidget(heading(look, look.words(L10n::reportPicturesHeading)));
  header->addStretch();
  screenshot_ = new PreparedButton(look.words(L10n::reportTakeScreenshot));
  screenshot_->setObjectName("report.takeScreenshot");
  standardButton(screenshot_, look);
  connect(screenshot_, &QPushButton::clicked, this, [takeScreenshot = std::move(takeScreenshot)] {
    if (takeScreenshot) takeScreenshot();
  });
  header->addWidget(screenshot_);
  column->addLayout(header);

  auto* area = new RoundedBox(look, {Palette::cardFill, Palette::fieldEdge, 0.5, true, 8});
  area->setObjectName("report.dropArea");
  area->setAccessibleName(look.words(L10n::reportPicturesHeading));
  auto* inside = columnOn(area, 8, {12, 12, 12, 12});
  auto* hint = secondaryLabel(look, look.words(L10n::reportDropHint), "report.dropHint", true);
  hint->setAlignment(Qt::AlignCenter);
  // 72 points, which with the area's 12-point margins above and below make an empty area 96 high.
  hint->setMinimumHeight(96 - 24);
  hint_ = hint;
  inside->addWidget(hint_);
  grid_ = new ReportPictureGrid(*thumbnails_, look);
  grid_->setAccessibleName(look.words(L10n::reportPicturesHeading));
  // `held` keeps the model alive until `removeImage` returns, even if the removal leads to this
  // section being let go.
  grid_->remove = [model = std::weak_ptr(model_)](const base::UUID& id) {
    if (auto held = model.lock()) held->removeImage(id);
  };
  inside->addWidget(grid_);
  dropMore_ = secondaryLabel(look, look.words(L10n::reportDropMore), "report.dropMore");
  inside->addWidget(dropMore_);
  column->addWidget(area);

  line_ = plainLabel(look, {}, Typography::callout(), Palette::errorText, "report.pictureLine", true);
  column->addWidget(line_);
  // Set before the first `refresh`, which is what starts the loads.
  thumbnails_->made = [this](const base::UUID&) { grid_->update(); };
  refresh();
}

void ReportPictures::refresh() {
  const auto& images = model_->draft().images;
  std::vector<base::UUID> ids;
  for (const auto& image : images) ids.push_back(image.id);
  // The ids are compared in draft order, so adding, removing or reordering pictures renews the
  // grid, while a refresh for another reason leaves its cells and the running loads alone.
  if (ids != shownIDs_) {
    shownIDs_ = ids;
    thumbnails_->keepOnly(ids);
    std::vector<ReportPictureGrid::Picture> pictures;
    for (const auto& image : images) {
      pictures.push_back({image.id, qText(image.name)});
      if (auto file = model_->imageFile(image)) thumbnails_->want(image.id, *file);
    }
    grid_->showPictures(pictures);
  }
  const bool none = images.empty();
  showIf(hint_, none);
  showIf(grid_, !none);
  showIf(dropMore_, !none && !model_->imagesFull());
  screenshot_->setEnabled(!model_->imagesFull() && !model_->submitted());
  const auto& line = model_->pictureLine();
  showIf(line_, line.has_value());
  if (line) {
    setTextIf(line_, qText(ReportTexts::pictureLine(look_.strings, *line)));
    // Reaching the limit is shown as a quiet notice; the other refusals take the error colour. The
    // line is reused, so its colour is set along with its words.
    settings::setColour(
        line_, look_,
        std::holds_alternative<ReportDraftModel::Limit>(*line) ? Palette::cardSecondaryText : Palette::errorText);
  }
  grid_->setRemovable(!model_->submitted());
}

}  // namespace tallowmere::app::reports
