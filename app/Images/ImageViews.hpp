#pragma once

#include <memory>

#include "app/Images/ImagesTab.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QWidget;

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class FileDialogs;
class ScreenshotTarget;

// Makes the image views of a library window as the panes that host them want them: the images
// tab, the screenshot band of the record's people, and the two together as the facts pane shows
// them until the facts pane with its tabs takes them over.
namespace ImageViews {

struct Context {
  std::shared_ptr<LibraryModel> library;
  const L10n::Strings& strings;
  Appearance appearance;
  FileDialogs& dialogs;
  ImagesTab::Acts acts;
};

ImagesTab* imagesTab(const Context& context, QWidget* parent);
ScreenshotTarget* screenshotTarget(const Context& context, QWidget* parent);
// The images tab over the screenshot band; the band shows only while the open record can take a
// screenshot.
QWidget* factsPane(const Context& context, QWidget* parent);

}  // namespace ImageViews
}  // namespace tallowmere::app
