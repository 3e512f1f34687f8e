// The 24-hour decision from the user's locale setting LOCALE_ITIME ("1" = 24-hour clock).
#include <windows.h>

#include "app/time/format_time.h"

namespace cheyu {
namespace {

class WinTimeLocale : public TimeLocale {
 public:
  bool Uses24Hour() const override {
    wchar_t buf[4] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, buf, 4);
    return buf[0] == L'1';
  }
};

}  // namespace

const TimeLocale& UserTimeLocale() {
  static const WinTimeLocale locale;
  return locale;
}

}  // namespace cheyu
