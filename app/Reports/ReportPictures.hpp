#pragma once

#include <QPixmap>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/Reports/ReportKit.hpp"
#include "base/UUID.hpp"

class QLabel;
class QPushButton;

namespace tallowmere {
class ReportDraftModel;
}

namespace tallowmere::app::reports {

class ReportPictureGrid;

// The draft's pictures, each decoded once from its stored copy on a worker, scaled to its cell
// (two pixels per point) and kept under the picture's id until the picture leaves the draft. A
// picture whose header claims too many pixels, or that does not decode, stays unset.
class ReportThumbnails final : public QObject {
 public:
  static constexpr int cellWidth = 92;
  static constexpr int cellHeight = 62;

  explicit ReportThumbnails(QObject* parent = nullptr) : QObject(parent) {}
  // The picture of the id, none while it is being made or when it failed.
  const QPixmap* picture(const base::UUID& id) const;
  // Starts making the picture of the id from the file unless it was made or asked for already.
  void want(const base::UUID& id, const std::filesystem::path& file);
  // Lets go of every picture whose id is not listed.
  void keepOnly(const std::vector<base::UUID>& ids);
  std::function<void(const base::UUID&)> made;

 private:
  std::map<base::UUID, QPixmap> pictures_;
  std::map<base::UUID, bool> asked_;
};

// The pictures section of the report form: its heading with the screenshot button, the area
// that shows the hint or the grid of pictures (`ReportPictureGrid`), and the notice of the last
// refusal. It redraws from the draft model; a cell is made once per picture and kept while the
// picture stays.
class ReportPictures final : public QWidget {
 public:
  ReportPictures(std::shared_ptr<ReportDraftModel> model, std::function<void()> takeScreenshot, const Look& look,
                 QWidget* parent = nullptr);
  void refresh();
  ReportThumbnails& thumbnails() { return *thumbnails_; }

 private:
  std::shared_ptr<ReportDraftModel> model_;
  Look look_;
  ReportThumbnails* thumbnails_;
  QPushButton* screenshot_;
  QWidget* hint_;
  ReportPictureGrid* grid_;
  QLabel* dropMore_;
  QLabel* line_;
  std::vector<base::UUID> shownIDs_;
};

}  // namespace tallowmere::app::reports
