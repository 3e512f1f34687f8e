/*
 * Checks the text FormatTime makes of a date-time, byte for byte in GBK. Style and kind are plain
 * integers, so values outside their range are tested along with the valid ones. Fixed clocks and
 * locales supply the remaining input.
 */
#include "app/time/format_time.h"

#include <gtest/gtest.h>

#include "app/fixed_clock.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using test::kMarch7;

struct Case {
  int style;
  int kind;
  bool h24;
  const char* expectedUtf8;
};

// Style picks the separators and kind the fields. An unknown style (7, -1) gives the text of style
// 0, and an unknown kind (9, -2) the full date and time of kind 0.
TEST(FormatTime, StylesAndKinds) {
  const Case cases[] = {
      {1, 3, true, "14:05:09"},
      {1, 1, true, "2024-03-07"},
      {0, 0, true, "2024年03月07日 14时05分09秒"},
      {3, 0, true, "20240307140509"},
      {2, 4, true, "14/05"},
      {1, 3, false, "02:05:09"},  // 12-hour locale: no AM/PM marker
      {7, 0, true, "2024年03月07日 14时05分09秒"},
      {-1, 0, true, "2024年03月07日 14时05分09秒"},
      {1, 9, true, "2024-03-07 14:05:09"},
      {1, -2, true, "2024-03-07 14:05:09"},
      {0, 1, true, "2024年03月07日"},
      {0, 2, true, "03月07日"},
      {1, 2, true, "03-07"},
      {3, 2, true, "0307"},
      {0, 4, false, "02时05分"},
      {0, 5, true, "05分09秒"},
      {3, 5, true, "0509"},
      {3, 1, true, "20240307"},
      {2, 0, false, "2024/03/07 02/05/09"},
  };
  for (const auto& c : cases) {
    test::FixedLocale locale(c.h24);
    EXPECT_EQ(FormatTime(kMarch7, c.style, c.kind, locale), Gbk(c.expectedUtf8))
        << "style " << c.style << " kind " << c.kind << " 24h " << c.h24;
  }
}

// Hours 0 and 12 both show as 12, never as 00.
TEST(FormatTime, TwelveHourClockEdges) {
  test::FixedLocale h12(false);
  EXPECT_EQ(FormatTime({2024, 1, 1, 0, 0, 0, true}, 1, 3, h12), "12:00:00");
  EXPECT_EQ(FormatTime({2024, 1, 1, 12, 30, 0, true}, 1, 3, h12), "12:30:00");
}

// Month 13 gives no text at all, not a partly filled one.
TEST(FormatTime, UnconvertibleTimeIsEmpty) {
  test::FixedLocale locale(true);
  EXPECT_EQ(FormatTime(LocalDateTime{}, 1, 3, locale), "");
  EXPECT_EQ(FormatTime({2024, 13, 1, 0, 0, 0, true}, 0, 0, locale), "");
}

TEST(FormatTime, ClockOverload) {
  test::FixedClock clock(kMarch7);
  EXPECT_EQ(FormatTime(clock, 1, 1), "2024-03-07");
}

}  // namespace
}  // namespace cheyu
