#include "candidates/plate_face.h"

#include <gtest/gtest.h>

#include "text/encoding.h"
#include "text/gbk_text.h"

namespace cheyu {
namespace {

// Plates × the kind and size of the face they are drawn on, and how their characters stand.
TEST(PlateFace, KindSizeAndCharactersOfEachPlate) {
  struct Case {
    const char* plate;
    PlateKind kind;
    double width;
    std::size_t characters;
    bool dot;
  } cases[] = {
      {"浙A88888", PlateKind::Ordinary, 440, 7, true},
      {"京AX4888", PlateKind::Ordinary, 440, 7, true},
      {"粤BD12345", PlateKind::NewEnergy, 480, 8, false},
      {"沪AF66888", PlateKind::NewEnergy, 480, 8, false},
      {"  苏A12345 ", PlateKind::Ordinary, 440, 7, true},      // spaces around it dropped
      {"粤B123123", PlateKind::NewEnergy, 480, 8, false},      // six digits, no letter
      {"AB123456", PlateKind::Ordinary, 440, 8, true},         // eight, but no province character
      {"京A1234", PlateKind::Ordinary, 440, 6, true},          // short: drawn as it is
      {"京A12345678901", PlateKind::Ordinary, 440, 13, true},  // long: narrowed to fit
      {"AB", PlateKind::Ordinary, 440, 2, false},              // no number after the letter
      {"", PlateKind::Ordinary, 440, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plate);
    const Text plate = Gbk(c.plate);
    EXPECT_EQ(PlateKindOf(plate), c.kind);
    const PlateFace face = LayOutPlate(plate);
    EXPECT_EQ(face.kind, c.kind);
    EXPECT_EQ(face.width, c.width);
    EXPECT_EQ(face.height, 140);
    ASSERT_EQ(face.glyphs.size(), c.characters);
    EXPECT_EQ(face.dot.has_value(), c.dot);
    Text joined;
    for (std::size_t i = 0; i < face.glyphs.size(); ++i) {
      const PlateBox& box = face.glyphs[i].box;
      joined += face.glyphs[i].character;
      // Inside the rim, in order, never touching.
      EXPECT_GT(box.x, face.rim.x) << i;
      EXPECT_LT(box.Right(), face.rim.Right()) << i;
      EXPECT_GT(box.y, face.rim.y) << i;
      EXPECT_LT(box.Bottom(), face.rim.Bottom()) << i;
      if (i > 0) {
        EXPECT_GT(box.x, face.glyphs[i - 1].box.Right()) << i;
      }
    }
    EXPECT_EQ(joined, Text(TrimSpaces(plate)));
    if (face.dot) {  // between the city letter and the number
      EXPECT_GT(face.dot->x, face.glyphs[1].box.Right());
      EXPECT_LT(face.dot->Right(), face.glyphs[2].box.x);
    }
  }
}

// The standard's measures: on a 440 plate seven characters 45 × 90, 12 apart and 34 around the
// dot; on a 480 plate 45 then 43 wide, 9 apart and 49 after the city letter; centred.
TEST(PlateFace, StandardPlatesStandAsThePlateStandardDrawsThem) {
  const PlateFace ordinary = LayOutPlate("浙A88888"_gbk);
  EXPECT_EQ(ordinary.glyphs[0].box, (PlateBox{15.5, 25, 45, 90}));
  EXPECT_EQ(ordinary.glyphs[1].box.x, 15.5 + 45 + 12);
  EXPECT_EQ(ordinary.glyphs[2].box.x, 15.5 + 2 * 45 + 12 + 34);
  EXPECT_EQ(ordinary.glyphs[6].box.Right(), 440 - 15.5);
  EXPECT_EQ(ordinary.dot->CentreX(),
            (ordinary.glyphs[1].box.Right() + ordinary.glyphs[2].box.x) / 2);
  EXPECT_EQ(ordinary.dot->CentreY(), 70);

  const PlateFace green = LayOutPlate("粤BD12345"_gbk);
  EXPECT_EQ(green.glyphs[0].box, (PlateBox{15.5, 25, 45, 90}));
  EXPECT_EQ(green.glyphs[1].box, (PlateBox{15.5 + 45 + 9, 25, 43, 90}));
  EXPECT_EQ(green.glyphs[2].box.x, green.glyphs[1].box.Right() + 49);
  EXPECT_EQ(green.glyphs[7].box.Right(), 480 - 15.5);
}

TEST(PlateFace, FitsAPlateIntoAnAreaKeepingItsProportions) {
  const PlateFace ordinary = LayOutPlate("浙A88888"_gbk);
  const PlateFace green = LayOutPlate("粤BD12345"_gbk);
  struct Case {
    const PlateFace& face;
    PlateBox area, fitted;
  } cases[] = {
      {ordinary, {0, 0, 220, 70}, {0, 0, 220, 70}},
      {ordinary, {10, 20, 440, 70}, {10 + 110, 20, 220, 70}},  // wide area: centred across
      {ordinary, {0, 0, 220, 140}, {0, 35, 220, 70}},          // tall area: centred down
      {green, {0, 0, 220, 70}, {0, 35 - 220 * 140 / 480.0 / 2, 220, 220 * 140 / 480.0}},
  };
  for (const Case& c : cases) {
    const PlateBox got = FitPlate(c.face, c.area);
    EXPECT_NEAR(got.x, c.fitted.x, 1e-9);
    EXPECT_NEAR(got.y, c.fitted.y, 1e-9);
    EXPECT_NEAR(got.width, c.fitted.width, 1e-9);
    EXPECT_NEAR(got.height, c.fitted.height, 1e-9);
  }
  // A character's place on the picture follows the scale.
  EXPECT_EQ(OnPicture(ordinary, {100, 50, 220, 70}, ordinary.glyphs[0].box),
            (PlateBox{100 + 7.75, 50 + 12.5, 22.5, 45}));
}

}  // namespace
}  // namespace cheyu
