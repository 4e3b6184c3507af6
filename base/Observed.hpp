#pragma once

#include <utility>

#include "base/ChangeNotifier.hpp"

namespace base {

// When an observed field tells its model's observers of an assignment.
enum class Notify {
  whenChanged,  // only when the new value differs from the stored one
  always,       // on every assignment: for values that are not compared
};

// One observed field of a main-thread model: assigning it through `set` tells the model's
// observers (through the model's change notifier) when the rule says so; changing it in place
// through `change` always tells them. Reading it tells nobody.
template <typename T, Notify rule = Notify::whenChanged>
class Observed {
 public:
  explicit Observed(ChangeNotifier& notifier, T initial = T{}) : notifier_(&notifier), value_(std::move(initial)) {}
  Observed(const Observed&) = delete;
  Observed& operator=(const Observed&) = delete;

  const T& get() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  // Answers whether the observers were told.
  bool set(T value) {
    if constexpr (rule == Notify::whenChanged) {
      if (value_ == value) return false;
    }
    value_ = std::move(value);
    notifier_->notifyChanged();
    return true;
  }

  template <typename Edit>
  void change(Edit&& edit) {
    std::forward<Edit>(edit)(value_);
    notifier_->notifyChanged();
  }

 private:
  ChangeNotifier* notifier_;
  T value_;
};

}  // namespace base
