#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <array>
#include <functional>

namespace tallowmere::app {

// A sentence of the share sheet that names the recipient, so its words change with every key
// typed: plain text wrapped at the width it is given, laid out at most once per text and width
// and drawn from that same layout. A new text is only kept until the sheet next lays itself out
// or draws: the keys typed before then cost no layout of their own. Words given as a maker are made
// only when the sentence is next measured, drawn or read, so those keys fill no catalogue entry
// either; and new words ask the sheet to lay itself out again only when their height differs.
class ShareSheetSentence final : public QWidget {
  Q_OBJECT

 public:
  ShareSheetSentence(const QFont& font, const QColor& colour, const char* identifier = nullptr,
                     QWidget* parent = nullptr);

  const QString& text() const;
  void setText(const QString& text);
  // The words come from `make`, asked again after each `wordsChanged`.
  void setWords(std::function<QString()> make);
  void wordsChanged();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Lays the text out at the whole width `width` (margins included); the height it needs.
  int layOut(int width) const;
  int textWidth(int width) const;
  void forget() const;
  // Makes the words when they changed since last made; the accessible name follows them.
  void makeWords() const;
  // Asks the sheet for another layout when the new words need another height at this width.
  void askForHeight();

  mutable QString text_;
  std::function<QString()> make_;
  mutable bool wordsStale_ = false;
  bool heightAsked_ = false;
  // New words kept from the sheet's layout, which may hold their heights at other widths.
  bool layoutStale_ = false;
  QColor colour_;
  mutable QTextLayout layout_;
  mutable int laidOutWidth_ = -1;
  mutable int laidOutHeight_ = 0;
  // The heights asked for at other widths since the text last changed, a few at a time.
  struct Measured {
    int width = -1;
    int height = 0;
  };
  mutable std::array<Measured, 3> measured_{};
  mutable std::size_t nextMeasured_ = 0;
};

}  // namespace tallowmere::app
