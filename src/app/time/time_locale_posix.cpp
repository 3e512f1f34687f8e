// The 24-hour decision from the user's LC_TIME: its time format names an hour of 0-23
// ("%H", "%k", "%T", "%R") or of 1-12 ("%I", "%l", "%r").
#include <langinfo.h>
#include <locale.h>

#include <string>

#include "app/time/format_time.h"

namespace cheyu {
namespace {

class PosixTimeLocale : public TimeLocale {
 public:
  PosixTimeLocale() {
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (!loc) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    std::string fmt = loc ? nl_langinfo_l(T_FMT, loc) : "%H:%M:%S";
    if (loc) freelocale(loc);
    uses24_ = !(fmt.find("%I") != std::string::npos || fmt.find("%l") != std::string::npos ||
                fmt.find("%r") != std::string::npos);
  }
  bool Uses24Hour() const override { return uses24_; }

 private:
  bool uses24_ = true;
};

}  // namespace

const TimeLocale& UserTimeLocale() {
  static const PosixTimeLocale locale;
  return locale;
}

}  // namespace cheyu
