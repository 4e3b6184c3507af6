/*
 * Builds the image widgets of a library window from one Context and stacks them into the facts
 * pane. The widgets are made with new and belong to the parent passed in. The pane holds the
 * images tab above a ScreenshotRow, which observes the library and shows or hides itself.
 */
#include "app/Images/ImageViews.hpp"

#include <QVBoxLayout>

#include "app/Images/ScreenshotTarget.hpp"
#include "app/UI/Layouts.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"

namespace tallowmere::app::ImageViews {
namespace {

// The band follows the model: shown only while the open record can take a screenshot.
class ScreenshotRow final : public QWidget {
 public:
  ScreenshotRow(const Context& context, QWidget* parent) : QWidget(parent), library_(context.library) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->addWidget(screenshotTarget(context, this));
    // Observing tells of later changes; the direct call to follow() sets the visibility the row
    // starts with.
    observation_ = library_->changeNotifier().observe([this] { follow(); });
    follow();
  }

 private:
  void follow() { setVisible(library_->media().acceptsScreenshot()); }

  std::shared_ptr<LibraryModel> library_;
  base::Observation observation_;
};

}  // namespace

ImagesTab* imagesTab(const Context& context, QWidget* parent) {
  return new ImagesTab(context.library, context.strings, context.appearance, context.acts, parent);
}

ScreenshotTarget* screenshotTarget(const Context& context, QWidget* parent) {
  return new ScreenshotTarget(context.library, context.dialogs, context.strings, context.appearance, parent);
}

QWidget* factsPane(const Context& context, QWidget* parent) {
  auto [pane, column] = columnWidget(0, {}, parent);
  pane->setObjectName("library.facts.images");
  // The stretch of 1 gives the tab the spare height, so it also takes over the room of the row
  // while that is hidden.
  column->addWidget(imagesTab(context, pane), 1);
  column->addWidget(new ScreenshotRow(context, pane));
  return pane;
}

}  // namespace tallowmere::app::ImageViews
