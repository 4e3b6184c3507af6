#include <gtest/gtest.h>

#include <algorithm>

#include "platform/App/SystemMachine.hpp"

namespace {

using tallowmere::MachineClass;
using tallowmere::platform::SystemMachine;

TEST(SystemMachine, ReleaseVersionIsThreeNumbers) {
  struct Case {
    const char* release;
    const char* version;
  };
  for (const auto& c : {
           Case{"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nID=debian\n", "12.0.0"},
           Case{"NAME=Ubuntu\nVERSION_ID=\"22.04\"\n", "22.4.0"},
           Case{"VERSION_ID=39\n", "39.0.0"},
           Case{"VERSION_ID='15.5.1.7'\n", "15.5.1"},
           Case{"ID=arch\nBUILD_ID=rolling\n", ""},
           Case{"VERSION_ID=\"rolling\"\n", ""},
           Case{"VERSION_ID=\"1..2\"\n", ""},
           Case{"", ""},
       })
    EXPECT_EQ(SystemMachine::versionOfRelease(c.release), c.version) << c.release;
}

TEST(SystemMachine, ReleaseNameIsTheUnquotedName) {
  struct Case {
    const char* release;
    const char* name;
  };
  for (const auto& c : {
           Case{"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
                "Debian GNU/Linux"},
           Case{"NAME=Ubuntu\nVERSION_ID=\"22.04\"\n", "Ubuntu"},
           Case{"NAME='Fedora Linux'\n", "Fedora Linux"},
           // A key that only begins with NAME is another key.
           Case{"PRETTY_NAME=\"Arch Linux\"\nNAMESPACE=x\n", ""},
           Case{"", ""},
       })
    EXPECT_EQ(SystemMachine::nameOfRelease(c.release), c.name) << c.release;
}

TEST(SystemMachine, ProcessorClassAndLocale) {
  EXPECT_EQ(SystemMachine::classOf("aarch64"), MachineClass::arm64);
  EXPECT_EQ(SystemMachine::classOf("x86_64"), MachineClass::x86_64);
  EXPECT_EQ(SystemMachine::localeOf(std::nullopt, std::nullopt, "de_DE.UTF-8"), "de_DE");
  EXPECT_EQ(SystemMachine::localeOf("fr_FR@euro", std::nullopt, "de_DE.UTF-8"), "fr_FR");
  EXPECT_EQ(SystemMachine::localeOf(std::nullopt, "C.UTF-8", "de_DE"), "en_US_POSIX");
  EXPECT_EQ(SystemMachine::localeOf(std::nullopt, std::nullopt, std::nullopt), "en_US_POSIX");
}

TEST(SystemMachine, ReadsThisMachine) {
  SystemMachine machine;
  EXPECT_FALSE(machine.osBuild().empty());  // uname always answers
  auto version = machine.osVersion();
  if (!version.empty()) {
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2);
  }
}

}  // namespace
