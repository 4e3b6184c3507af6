#pragma once

#include <QString>
#include <QTranslator>

namespace tallowmere::app {

// Qt writes the key beside Ctrl as "Meta" in every shortcut it shows a person (menus, tooltips);
// this desktop and its keyboards call it Super. Installed on the application, it gives that key
// the program's word; every other text of Qt's stays as Qt has it.
class KeyNames final : public QTranslator {
 public:
  explicit KeyNames(QString superWord, QObject* parent = nullptr);

  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;

 private:
  QString superWord_;
};

}  // namespace tallowmere::app
