/*
 * Runs a real application object that is told to quit once started, and expects exit code 0.
 */
#include <gtest/gtest.h>

#include "app/Shell/Application.hpp"

namespace {

TEST(Application, StartsItsEventLoopAndQuitsCleanly) {
  int argc = 1;
  char name[] = "tallowmere";
  char* argv[] = {name, nullptr};
  tallowmere::app::Application application(argc, argv);
  application.quitOnceStarted();
  EXPECT_EQ(application.run(), 0);
}

}  // namespace
