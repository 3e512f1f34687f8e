#include "app/time/format_time.h"

#include <cstdio>
#include <string>

#include "text/encoding.h"

namespace cheyu {
namespace {

struct Column {
  const char* date;
  const char* time;
  const char* monthDay;
  const char* hourMinute;
  const char* minuteSecond;
};

// UTF-8 here; turned into GBK patterns once.
constexpr Column kColumns[4] = {
    {"yyyy年MM月dd日 ", "hh时mm分ss秒", "MM月dd日", "hh时mm分", "mm分ss秒"},
    {"yyyy-MM-dd ", "hh:mm:ss", "MM-dd", "hh:mm", "mm:ss"},
    {"yyyy/MM/dd ", "hh/mm/ss", "MM/dd", "hh/mm", "mm/ss"},
    {"yyyyMMdd", "hhmmss", "MMdd", "hhmm", "mmss"},
};

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Characters of a GBK text (a two-byte character counts once).
size_t CharCount(const Text& t) {
  size_t n = 0;
  for (size_t i = 0; i < t.size(); ++i, ++n) {
    if (IsLeadByte(static_cast<unsigned char>(t[i])) && i + 1 < t.size()) ++i;
  }
  return n;
}

std::string Pad(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// Applies the pattern letters yyyy MM dd hh HH mm ss; everything else is copied.
Text Apply(const Text& pattern, const LocalDateTime& t) {
  Text out;
  for (size_t i = 0; i < pattern.size();) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (IsLeadByte(c) && i + 1 < pattern.size()) {
      out.append(pattern, i, 2);
      i += 2;
      continue;
    }
    auto starts = [&](const char* p) {
      return pattern.compare(i, std::char_traits<char>::length(p), p) == 0;
    };
    if (starts("yyyy")) {
      out += Pad(t.year, 4), i += 4;
    } else if (starts("MM")) {
      out += Pad(t.month, 2), i += 2;
    } else if (starts("dd")) {
      out += Pad(t.day, 2), i += 2;
    } else if (starts("HH")) {
      out += Pad(t.hour, 2), i += 2;
    } else if (starts("hh")) {
      int h12 = t.hour % 12;
      out += Pad(h12 == 0 ? 12 : h12, 2), i += 2;
    } else if (starts("mm")) {
      out += Pad(t.minute, 2), i += 2;
    } else if (starts("ss")) {
      out += Pad(t.second, 2), i += 2;
    } else {
      out.push_back(pattern[i]);
      ++i;
    }
  }
  return out;
}

bool Convertible(const LocalDateTime& t) {
  return t.valid && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 &&
         t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 60;
}

}  // namespace

Text FormatTime(const LocalDateTime& time, int style, int kind, const TimeLocale& locale) {
  if (style < 0 || style > 3) style = 0;
  const Column& col = kColumns[style];
  Text d = Gbk(col.date);
  Text t = Gbk(col.time);
  switch (kind) {
    case 1:
      if (!d.empty() && d.back() == ' ') d.pop_back();
      t.clear();
      break;
    case 2:
      d = Gbk(col.monthDay);
      t.clear();
      break;
    case 3:
      d.clear();
      break;
    case 4:
      d.clear();
      t = Gbk(col.hourMinute);
      break;
    case 5:
      d.clear();
      t = Gbk(col.minuteSecond);
      break;
    default:
      break;
  }
  if (locale.Uses24Hour()) {
    for (size_t p = t.find("hh"); p != Text::npos; p = t.find("hh", p + 2)) t.replace(p, 2, "HH");
  }
  if (!Convertible(time)) return {};
  Text out;
  if (CharCount(d) >= 3) out += Apply(d, time);
  if (CharCount(t) >= 3) out += Apply(t, time);
  return out;
}

Text FormatTime(const Clock& clock, int style, int kind) {
  return FormatTime(clock.Now(), style, kind, UserTimeLocale());
}

}  // namespace cheyu
