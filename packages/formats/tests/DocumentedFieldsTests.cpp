/*
 * Checks how the paths a type documents are combined when types nest, using small stand-alone
 * types whose lists are easy to follow by eye.
 */
#include <gtest/gtest.h>

#include "packages/formats/DocumentedFields.hpp"

namespace {

struct Device {
  static std::vector<std::string> fieldPaths() { return {"name", "channels"}; }
};
struct Camera {
  static std::vector<std::string> fieldPaths() { return {"length", "device.name"}; }
};
// The "[]" belongs to the key passed in. Nothing adds it for lists, so "devices[]" and "name" join
// to "devices[].name".
struct Track {
  static std::vector<std::string> fieldPaths() {
    return marlowgate::concatPaths({"kind"}, marlowgate::fieldPaths<Device>("devices[]"),
                                   marlowgate::fieldPaths<Camera>("camera"));
  }
};
struct Empty {
  static std::vector<std::string> fieldPaths() { return {}; }
};

TEST(DocumentedFields, NestedPathsArePrefixedWithTheOuterKeyAndAPoint) {
  EXPECT_EQ(marlowgate::fieldPaths<Camera>("camera"),
            (std::vector<std::string>{"camera.length", "camera.device.name"}));
  EXPECT_EQ(Track::fieldPaths(), (std::vector<std::string>{"kind", "devices[].name", "devices[].channels",
                                                           "camera.length", "camera.device.name"}));
  EXPECT_EQ(marlowgate::fieldPaths<Track>("tracks[]").front(), "tracks[].kind");
  // A type without paths contributes nothing, not even the outer key "x".
  EXPECT_TRUE(marlowgate::fieldPaths<Empty>("x").empty());
  // Checked while compiling: `int` has no `fieldPaths`, so the concept must reject it.
  static_assert(marlowgate::DocumentedFields<Track>);
  static_assert(!marlowgate::DocumentedFields<int>);
}

}  // namespace
