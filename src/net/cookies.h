#pragma once
// Cookie texts: "name=value" entries joined by "; ", attributes never included; empty means none.
#include "text/text.h"

namespace cheyu {

using CookieText = Text;

class CookiePort;

// Folds `newText` into `oldText`: spaces (ASCII and full-width) are removed from both in place;
// new entries come first, then the old entries whose names the new text lacks; entries ending
// in "=deleted" are dropped and identical entries collapse. The merged text is stored into
// `oldText` and returned.
CookieText MergeCookies(CookieText& oldText, CookieText& newText);

// The entry of `text` named `name` (letter case ignored) as "name=value", or its value alone
// with `valueOnly`; empty when there is no such entry or its value is empty.
Text CookieValue(const CookieText& text, const Text& name, bool valueOnly = false);

// The browser's cookies for `url` (plus `path`, made "/path/"), HttpOnly ones included, as one
// merged text; with `name` only that entry (see CookieValue).
CookieText ReadBrowserCookies(CookiePort& source, const Text& url, const Text& path = {},
                              const Text& name = {});

}  // namespace cheyu
