#include "app/Shell/KeyNames.hpp"

#include <cstring>

namespace tallowmere::app {

KeyNames::KeyNames(QString superWord, QObject* parent) : QTranslator(parent), superWord_(std::move(superWord)) {}

QString KeyNames::translate(const char* context, const char* sourceText, const char*, int) const {
  // Qt asks for its modifier names under the "QShortcut" context.
  if (context && sourceText && std::strcmp(context, "QShortcut") == 0 && std::strcmp(sourceText, "Meta") == 0)
    return superWord_;
  return {};
}

}  // namespace tallowmere::app
