#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>

namespace tallowmere {

// What a kept table says changed since its keeper last asked: the keys whose rows may differ, or
// everything (a table made, copied, assigned or cleared whole, or one whose keys touched outgrew the
// list). A key is listed when it is reached for a change, whether or not the change happened; the
// keeper compares what it kept with the row as it is now.
template <typename K>
struct KeptTouches {
  std::set<K> keys;
  bool everything = false;
};

// Where a long run nobody keeps (the double) stops listing keys and says "everything" instead, so
// that the list never grows without bound.
inline constexpr std::size_t mostKeptTouches = 65'536;

// A table of the rules' tables as a sorted map that notes every key reached for a change, so that
// the service's keeper writes only the rows a request touched instead of comparing whole tables.
// Reads go through the const side (and `rows()`); every call that can change a row takes its key
// first. Its iterators are const: a change to every row goes through `everyRow()`, which says so.
template <typename K, typename V>
class KeptTable {
 public:
  using Rows = std::map<K, V>;
  using key_type = K;
  using mapped_type = V;
  using value_type = typename Rows::value_type;
  using size_type = typename Rows::size_type;
  using iterator = typename Rows::iterator;
  using const_iterator = typename Rows::const_iterator;

  KeptTable() = default;
  KeptTable(std::initializer_list<value_type> rows) : rows_(rows) {}
  KeptTable(const KeptTable& other) : rows_(other.rows_) {}
  KeptTable(KeptTable&& other) noexcept : rows_(std::move(other.rows_)) { other.touchEverything(); }
  KeptTable& operator=(const KeptTable& other) {
    rows_ = other.rows_;
    touchEverything();
    return *this;
  }
  KeptTable& operator=(KeptTable&& other) noexcept {
    rows_ = std::move(other.rows_);
    touchEverything();
    other.touchEverything();
    return *this;
  }
  bool operator==(const KeptTable& other) const { return rows_ == other.rows_; }

  const Rows& rows() const { return rows_; }
  operator const Rows&() const { return rows_; }  // NOLINT(google-explicit-constructor): a table reads as its rows

  const_iterator begin() const { return rows_.begin(); }
  const_iterator end() const { return rows_.end(); }
  const_iterator cbegin() const { return rows_.cbegin(); }
  const_iterator cend() const { return rows_.cend(); }
  size_type size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  bool contains(const K& key) const { return rows_.contains(key); }
  size_type count(const K& key) const { return rows_.count(key); }
  const_iterator find(const K& key) const { return rows_.find(key); }
  const V& at(const K& key) const { return rows_.at(key); }
  const_iterator lower_bound(const K& key) const { return rows_.lower_bound(key); }
  const_iterator upper_bound(const K& key) const { return rows_.upper_bound(key); }

  // Reached for a change: the key is taken as touched.
  iterator find(const K& key) {
    touch(key);
    return rows_.find(key);
  }
  V& at(const K& key) {
    touch(key);
    return rows_.at(key);
  }
  V& operator[](const K& key) {
    touch(key);
    return rows_[key];
  }
  template <typename M>
  std::pair<iterator, bool> insert_or_assign(const K& key, M&& value) {
    touch(key);
    return rows_.insert_or_assign(key, std::forward<M>(value));
  }
  template <typename... A>
  std::pair<iterator, bool> try_emplace(const K& key, A&&... arguments) {
    touch(key);
    return rows_.try_emplace(key, std::forward<A>(arguments)...);
  }
  template <typename... A>
  std::pair<iterator, bool> emplace(A&&... arguments) {
    auto placed = rows_.emplace(std::forward<A>(arguments)...);
    touch(placed.first->first);
    return placed;
  }
  std::pair<iterator, bool> insert(const value_type& row) {
    touch(row.first);
    return rows_.insert(row);
  }
  size_type erase(const K& key) {
    touch(key);
    return rows_.erase(key);
  }
  iterator erase(const_iterator at) {
    touch(at->first);
    return rows_.erase(at);
  }
  iterator erase(iterator at) { return erase(const_iterator(at)); }
  template <typename Predicate>
  size_type eraseIf(Predicate doomed) {
    size_type erased = 0;
    for (auto at = rows_.begin(); at != rows_.end();) {
      if (doomed(*at)) {
        touch(at->first);
        at = rows_.erase(at);
        ++erased;
      } else {
        ++at;
      }
    }
    return erased;
  }
  typename Rows::node_type extract(const K& key) {
    touch(key);
    return rows_.extract(key);
  }
  void clear() {
    touchEverything();
    rows_.clear();
  }
  // Every row, for a change that may reach any of them: the whole table is taken as touched.
  Rows& everyRow() {
    touchEverything();
    return rows_;
  }

  // For the keeper: what was touched since the last call, and from now on nothing.
  KeptTouches<K> takeTouches() {
    KeptTouches<K> taken{std::move(touched_), everything_};
    touched_.clear();
    everything_ = false;
    return taken;
  }
  // For the keeper: the rows without taking anything as touched (the inner tables of a table of
  // tables note their own touches).
  Rows& keeperRows() { return rows_; }

 private:
  void touch(const K& key) {
    if (everything_) return;
    touched_.insert(key);
    if (touched_.size() > mostKeptTouches) touchEverything();
  }
  void touchEverything() {
    everything_ = true;
    touched_.clear();
  }

  Rows rows_;
  std::set<K> touched_;
  // A table made afresh is everything touched: its keeper may still hold rows of one it replaced.
  bool everything_ = true;
};

// A kept set of keys, noting each key inserted or erased as `KeptTable` does.
template <typename K>
class KeptSet {
 public:
  using Keys = std::set<K>;
  using const_iterator = typename Keys::const_iterator;

  KeptSet() = default;
  KeptSet(std::initializer_list<K> keys) : keys_(keys) {}
  KeptSet(const KeptSet& other) : keys_(other.keys_) {}
  KeptSet& operator=(const KeptSet& other) {
    keys_ = other.keys_;
    everything_ = true;
    touched_.clear();
    return *this;
  }
  bool operator==(const KeptSet& other) const { return keys_ == other.keys_; }

  const Keys& keys() const { return keys_; }
  operator const Keys&() const { return keys_; }  // NOLINT(google-explicit-constructor): a set reads as its keys
  const_iterator begin() const { return keys_.begin(); }
  const_iterator end() const { return keys_.end(); }
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }
  bool contains(const K& key) const { return keys_.contains(key); }
  std::size_t count(const K& key) const { return keys_.count(key); }

  std::pair<const_iterator, bool> insert(const K& key) {
    touch(key);
    return keys_.insert(key);
  }
  std::size_t erase(const K& key) {
    touch(key);
    return keys_.erase(key);
  }
  void clear() {
    everything_ = true;
    touched_.clear();
    keys_.clear();
  }

  KeptTouches<K> takeTouches() {
    KeptTouches<K> taken{std::move(touched_), everything_};
    touched_.clear();
    everything_ = false;
    return taken;
  }

 private:
  void touch(const K& key) {
    if (everything_) return;
    touched_.insert(key);
    if (touched_.size() > mostKeptTouches) {
      everything_ = true;
      touched_.clear();
    }
  }

  Keys keys_;
  std::set<K> touched_;
  bool everything_ = true;
};

}  // namespace tallowmere
