/*
 * Fills three combo boxes and translates between their item indexes and the values they stand for.
 * A person's choice arrives through Qt's activated signal, which changes made by the program do
 * not emit, and goes out through the stored callback. In the other direction show() finds the item
 * for a value and selects it with signals blocked.
 */
#include "app/Settings/PopUps.hpp"

#include <QSignalBlocker>

#include "app/UI/Typography.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Settings/MaximumLength.hpp"

namespace tallowmere::app::settings {
namespace {

// The order has to match the labels added in ScreenQualityPopUp's constructor, because an index is
// used for both: item 1 is labelled balanced and reports qualities[1], which is balanced.
constexpr std::array qualities{ScreenQuality::smallest, ScreenQuality::balanced, ScreenQuality::sharpest};

void prepare(QComboBox& box, const Look& look, L10n::Key label, const char* identifier) {
  box.setFont(Typography::callout());
  box.setAccessibleName(look.words(label));
  box.setObjectName(identifier);
  box.setSizeAdjustPolicy(QComboBox::AdjustToContents);
  box.setMinimumWidth(84);
}

// Does nothing when the item is already current; otherwise the change is made silently, so
// listeners to currentIndexChanged are not told of it either.
void select(QComboBox& box, int index) {
  if (box.currentIndex() == index) return;
  QSignalBlocker quiet(&box);
  box.setCurrentIndex(index);
}

}  // namespace

MaximumLengthPopUp::MaximumLengthPopUp(const Look& look, std::function<void(std::int64_t)> choose)
    : choose_(std::move(choose)) {
  prepare(*this, look, L10n::maximumLength, "settings.maximumLength");
  // Each item shows a formatted length and carries its hours as data. The formatter is given
  // seconds, so a choice of 2 hours would be passed as 7200.
  for (auto hours : MaximumLength::choices)
    addItem(qText(DisplayFormats::maximumLength(double(hours) * 3600, look.strings.locale())), qlonglong(hours));
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && choose_) choose_(itemData(index).toLongLong());
  });
}

void MaximumLengthPopUp::show(std::int64_t hours) {
  // Hours that are not among the choices give -1 and leave the selection as it was. The cast
  // matches the type stored with the items.
  if (const int index = findData(qlonglong(hours)); index >= 0) select(*this, index);
}

CameraPopUp::CameraPopUp(const Look& look, std::function<void(const std::string&)> choose)
    : look_(look), choose_(std::move(choose)) {
  prepare(*this, look, L10n::settingsCamera, "settings.camera");
  connect(this, &QComboBox::activated, this, [this](int index) {
    // Without cameras the box holds one item that says so while ids_ is empty; the range test
    // keeps index 0 from being looked up then.
    if (index >= 0 && index < int(ids_.size()) && choose_) choose_(ids_[std::size_t(index)]);
  });
}

void CameraPopUp::show(const std::vector<CameraDevice>& cameras, const std::optional<std::string>& chosen) {
  QStringList titles;
  std::vector<std::string> ids;
  for (const auto& camera : cameras) {
    titles << qText(camera.name);  // a device's name, as plain item text
    ids.push_back(camera.id);
  }
  if (cameras.empty()) titles << look_.words(L10n::settingsCameraNone);
  QStringList shown;
  for (int i = 0; i < count(); ++i) shown << itemText(i);
  // Names are compared as well as identifiers, so a renamed camera rebuilds the list too. An
  // unchanged list is left alone and keeps its selection.
  if (shown != titles || ids != ids_) {
    QSignalBlocker quiet(this);
    clear();
    addItems(titles);
    // Set together with the items, since an item's index is also its place in ids_. The local list
    // is moved from here on, so the search below goes through the cameras.
    ids_ = std::move(ids);
    ++rebuilds_;
  }
  setEnabled(!cameras.empty());
  if (cameras.empty() || !chosen) return;
  for (std::size_t i = 0; i < cameras.size(); ++i)
    if (cameras[i].id == *chosen) return select(*this, int(i));
}

ScreenQualityPopUp::ScreenQualityPopUp(const Look& look, std::function<void(ScreenQuality)> choose)
    : choose_(std::move(choose)) {
  prepare(*this, look, L10n::screenQuality, "settings.screenQuality");
  for (auto key : {L10n::screenQualitySmallest, L10n::screenQualityBalanced, L10n::screenQualitySharpest})
    addItem(look.words(key));
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index < int(qualities.size()) && choose_) choose_(qualities[std::size_t(index)]);
  });
}

void ScreenQualityPopUp::show(ScreenQuality quality, const QString& sentence) {
  for (std::size_t i = 0; i < qualities.size(); ++i)
    if (qualities[i] == quality) select(*this, int(i));
  setAccessibleDescription(sentence);
  setToolTip(sentence.toHtmlEscaped());
}

}  // namespace tallowmere::app::settings
