#pragma once

#include <string>

#include "core/Settings/MachineClass.hpp"

namespace tallowmere {

// Facts about the machine for usage events, diagnostics and the engine rules. Read on every
// access; nothing here fails: a fact that cannot be read is empty text.
class MachineFacts {
 public:
  virtual ~MachineFacts() = default;
  virtual MachineClass machineClass() const = 0;
  virtual bool isRunningTranslated() const = 0;
  virtual std::string osVersion() const = 0;  // always three numbers, "12.0.0"
  virtual std::string osBuild() const = 0;
  // The system's own name for itself ("Debian GNU/Linux"); empty where it has none.
  virtual std::string osName() const { return {}; }
  virtual std::string modelIdentifier() const = 0;
  virtual std::string localeIdentifier() const = 0;
  // What the person calls this computer, as the system keeps it ("Ada's Laptop"); empty where it
  // has none.
  virtual std::string prettyHostName() const { return {}; }
  // The computer's name on the network ("ada-laptop"); empty where it has none.
  virtual std::string hostName() const { return {}; }
  // The name of the person using the program here, as the system keeps it ("Ada Lovelace", else
  // the login "ada"); empty where it has none.
  virtual std::string userName() const { return {}; }
};

// Facts given as values: the in-memory environment's machine and that of tests.
class FixedMachine final : public MachineFacts {
 public:
  struct Facts {
    MachineClass machineClass = MachineClass::x86_64;
    bool isRunningTranslated = false;
    std::string osVersion;
    std::string osBuild;
    std::string modelIdentifier;
    std::string localeIdentifier;
    std::string osName;
  };
  // What the computer is called; apart from the facts, which many tests spell out field by field.
  struct Names {
    std::string prettyHostName;
    std::string hostName;
    std::string userName;
  };

  explicit FixedMachine(Facts facts, Names names = {}) : facts_(std::move(facts)), names_(std::move(names)) {}

  MachineClass machineClass() const override { return facts_.machineClass; }
  bool isRunningTranslated() const override { return facts_.isRunningTranslated; }
  std::string osVersion() const override { return facts_.osVersion; }
  std::string osBuild() const override { return facts_.osBuild; }
  std::string modelIdentifier() const override { return facts_.modelIdentifier; }
  std::string localeIdentifier() const override { return facts_.localeIdentifier; }
  std::string osName() const override { return facts_.osName; }
  std::string prettyHostName() const override { return names_.prettyHostName; }
  std::string hostName() const override { return names_.hostName; }
  std::string userName() const override { return names_.userName; }

 private:
  Facts facts_;
  Names names_;
};

}  // namespace tallowmere
