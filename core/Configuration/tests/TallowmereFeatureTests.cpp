/*
 * Checks the two names of every listed feature, the place of its notice and the set of names a
 * kill switch may carry. Raw values and literals are separate vocabularies, and a name from one
 * must not be accepted as the other.
 */
#include <gtest/gtest.h>

#include "core/Configuration/TallowmereFeature.hpp"

namespace {

using namespace tallowmere;

// The sets drop duplicates, so a size of 15 proves that no two features share a name. The loop
// sees only what allFeatures lists: a new feature must be added there and the counts raised.
TEST(TallowmereFeature, NamesRoundTripAndAreDistinct) {
  std::set<std::string_view> raws, literals;
  for (auto feature : allFeatures) {
    EXPECT_EQ(featureFromText(toText(feature)), feature);
    EXPECT_EQ(featureFromLiteral(literal(feature)), feature);
    raws.insert(toText(feature));
    literals.insert(literal(feature));
  }
  EXPECT_EQ(raws.size(), 15u);
  EXPECT_EQ(literals.size(), 15u);
  EXPECT_EQ(knownFeatureLiterals().size(), 15u);
}

// The literals are written out here because configuration documents depend on them; renaming one
// would leave existing kill switches without effect.
TEST(TallowmereFeature, LiteralsAreTheDocumentNames) {
  struct Case {
    TallowmereFeature feature;
    const char* literal;
    SwitchedOffPlace place;
  };
  for (const auto& c :
       {Case{TallowmereFeature::openAITranscription, "openai_transcription", SwitchedOffPlace::openAIEngine},
        Case{TallowmereFeature::localTranscription, "local_transcription", SwitchedOffPlace::localEngine},
        Case{TallowmereFeature::nameSuggestions, "name_suggestions", SwitchedOffPlace::names},
        Case{TallowmereFeature::screenshotReading, "screenshot_reading", SwitchedOffPlace::screenshots},
        Case{TallowmereFeature::pdfExport, "pdf_export", SwitchedOffPlace::other},
        Case{TallowmereFeature::sync, "sync", SwitchedOffPlace::other},
        Case{TallowmereFeature::tallowmereTranscription, "tallowmere_transcription", SwitchedOffPlace::other}}) {
    EXPECT_EQ(literal(c.feature), c.literal);
    EXPECT_EQ(switchedOffPlace(c.feature), c.place) << c.literal;
    EXPECT_TRUE(knownFeatureLiterals().contains(c.literal));
  }
}

// Matching is exact: capitals, a missing underscore or a trailing space is enough to refuse a
// name.
TEST(TallowmereFeature, RefusesNamesOutsideTheList) {
  for (const char* text : {"PDF_export", "pdfexport", "", "pdf_export "}) {
    EXPECT_FALSE(featureFromLiteral(text)) << text;
    EXPECT_FALSE(knownFeatureLiterals().contains(text)) << text;
  }
  EXPECT_FALSE(featureFromText("pdf_export"));  // a literal is not a raw value
  EXPECT_FALSE(featureFromLiteral("pdfExport"));
}

}  // namespace
