#pragma once

#include <mutex>

namespace tallowmere {

// Whether the application opens by itself when the person logs in, and the switch for it.
class LoginItem {
 public:
  virtual ~LoginItem() = default;
  virtual bool isOn() const = 0;
  // True when the change succeeded.
  virtual bool setOn(bool on) = 0;
  // Whether it can be switched on here at all: the windows grey the switch, saying why, when not.
  virtual bool canSwitchOn() const { return true; }
};

// Keeps the state in memory; every change succeeds.
class ScriptedLoginItem final : public LoginItem {
 public:
  explicit ScriptedLoginItem(bool on) : on_(on) {}

  bool isOn() const override {
    std::lock_guard guard(lock_);
    return on_;
  }
  bool setOn(bool on) override {
    std::lock_guard guard(lock_);
    on_ = on;
    return true;
  }

 private:
  mutable std::mutex lock_;
  bool on_;
};

}  // namespace tallowmere
