#include <gtest/gtest.h>

#include <QWidget>

#include "app/Shell/DesktopAnnouncer.hpp"
#include "app/Shell/tests/QtApplication.hpp"

namespace {

using namespace tallowmere::app::testing;

// The alert itself reaches only a platform with an accessibility bridge (not the offscreen one
// the tests run on); what a reader then reads is the speaking window's description.
TEST(DesktopAnnouncer, TheSpeakingWindowCarriesTheLatestSentenceForTheScreenReader) {
  qtApplication();
  QWidget prompt;
  tallowmere::app::announce(prompt, "Maximum length reached. Finishing in 60 seconds.");
  EXPECT_EQ(prompt.accessibleDescription(), "Maximum length reached. Finishing in 60 seconds.");
  tallowmere::app::announce(prompt, "30 seconds left.");
  EXPECT_EQ(prompt.accessibleDescription(), "30 seconds left.");
}

}  // namespace
