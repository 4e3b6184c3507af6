#pragma once

#include <QImage>
#include <QObject>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/Images/ThumbnailCache.hpp"

namespace tallowmere::app {

// The pictures a painted list draws (the records list's image stacks, the transcript's images),
// asked of the thumbnail cache without a widget per picture. A paint is only ever answered from
// what the cache holds: a file first met in a paint, or one whose picture
// the cache let go, is asked for once that paint is over (on the next turn of the event loop),
// its facts read and its load started then. A frame that scrolls rows with images into view thus
// reaches the screen first: a load started in the middle of it wakes a loader thread, which takes
// the window's core from it on a busy machine. `arrived` runs when an asked picture is made; a
// file that cannot be read is not asked for again. Main thread only.
class ThumbnailSource final : public QObject {
  Q_OBJECT

 public:
  explicit ThumbnailSource(QObject* parent = nullptr, ThumbnailCache& cache = ThumbnailCache::shared());

  // The file's picture made for `pixels`, or null (the list then draws the picture's ground) while
  // it is not made.
  QImage picture(const std::filesystem::path& file, int pixels);
  // Reads every file's facts again when it is next drawn, and asks again for those that could
  // not be read (the files may have changed).
  void forget();

 signals:
  void arrived();

 private:
  // A file at one size, found by its path's text: every row drawn looks up each of its pictures,
  // and a hashed text is found faster than a path compared part by part down a tree.
  struct Asked {
    std::string_view path;
    int pixels = 0;
  };
  struct Kept {
    std::string path;
    int pixels = 0;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const Asked& asked) const;
    std::size_t operator()(const Kept& kept) const { return (*this)(Asked{kept.path, kept.pixels}); }
  };
  struct Same {
    using is_transparent = void;
    static Asked of(const Asked& asked) { return asked; }
    static Asked of(const Kept& kept) { return {kept.path, kept.pixels}; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return of(a).pixels == of(b).pixels && of(a).path == of(b).path;
    }
  };
  enum class Stage { unasked, waiting, loading, failed, made };
  struct Picture {
    Stage stage = Stage::unasked;
    std::optional<ThumbnailCache::Key> key;  // the file's facts, read when it is first asked for
  };
  using Pictures = std::unordered_map<Kept, Picture, Hash, Same>;

  // An entry of the map: where it lies stays put as others are added, though iterators do not.
  using Entry = Pictures::value_type;

  void askWaiting();
  void ask(Entry& picture);

  ThumbnailCache& cache_;
  Pictures pictures_;
  std::vector<Entry*> waiting_;
};

}  // namespace tallowmere::app
