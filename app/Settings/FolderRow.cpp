/*
 * Shows a folder's path beside a button that hands the choosing to the caller. The row does not
 * update itself after a choice; the owner calls show with the folder to display.
 */
#include "app/Settings/FolderRow.hpp"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/Settings/SettingsCard.hpp"
#include "app/Settings/SettingsWords.hpp"
#include "app/UI/ElidedLabel.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

// The argument is moved from here, so the body reads content_ instead. The home folder is looked
// up once and reused at each show.
FolderRow::FolderRow(const Look& look, Content content, QWidget* parent)
    : QWidget(parent), look_(look), content_(std::move(content)), home_(DisplayFormats::realHome()) {
  auto [control, line] = rowWidget(10);
  path_ = new ElidedLabel;
  path_->setObjectName(content_.identifier);
  path_->setFont(Typography::callout());
  line->addWidget(path_, 1);
  choose_ = new QPushButton(look.words(L10n::chooseFolder));
  choose_->setObjectName(content_.chooseIdentifier);
  smallBordered(choose_, look);
  // The button's visible words do not name the folder, so the spoken name adds the row's title to
  // tell such buttons apart.
  choose_->setAccessibleName(qText(look.strings.fill(
      L10n::chooseFolderSpokenFormat, {L10n::Argument::text("folder", look.strings.words(content_.title))})));
  connect(choose_, &QPushButton::clicked, this, [this] {
    if (content_.choose) content_.choose();
  });
  line->addWidget(choose_);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(formRow(look, look.words(content_.title), control));
}

void FolderRow::show(const SetupFolders::ChosenFolder& folder) {
  path_->setText(qText(words::folderPath(look_.strings, folder, content_.whenNotChosen, home_)));
  const bool unreachable = folder.kind == SetupFolders::ChosenFolder::Case::unreachable;
  // Set at every call, so a folder that can be reached again loses the fainter colour.
  path_->setColour(look_.colour(unreachable ? Palette::cardTertiaryText : Palette::cardSecondaryText));
}

}  // namespace tallowmere::app::settings
