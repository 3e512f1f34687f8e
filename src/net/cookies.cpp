#include "net/cookies.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "net/cookie_port.h"
#include "text/text_ops.h"

namespace cheyu {
namespace {

using textops::Split;
using textops::TrimSpaces;

bool IsGbkTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Removes ASCII spaces and GBK full-width spaces (A1 A1), stepping over two-byte characters. A
// byte that cannot be a trail byte (a space after a stray high byte) is no part of a character.
void RemoveSpaces(Text& text) {
  Text out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b == ' ') continue;
    if (b >= 0x81 && b <= 0xFE && i + 1 < text.size() &&
        IsGbkTrail(static_cast<unsigned char>(text[i + 1]))) {
      if (!(b == 0xA1 && static_cast<unsigned char>(text[i + 1]) == 0xA1)) {
        out.push_back(text[i]);
        out.push_back(text[i + 1]);
      }
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  text.swap(out);
}

std::string_view EntryName(std::string_view entry) {
  return TrimSpaces(entry.substr(0, entry.find('=')));
}

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && textops::FindNoCase(a, b) == 0;
}

}  // namespace

CookieText MergeCookies(CookieText& oldText, CookieText& newText) {
  RemoveSpaces(oldText);
  RemoveSpaces(newText);
  std::vector<std::string_view> result = Split(newText, ";");
  for (std::string_view entry : Split(oldText, ";")) {
    bool named = std::any_of(result.begin(), result.end(),
                             [&](std::string_view r) { return EntryName(r) == EntryName(entry); });
    if (!named) result.push_back(entry);
  }
  std::erase_if(result, [](std::string_view e) { return e.ends_with("=deleted"); });
  Text joined = textops::Join(result, "; ");

  std::vector<std::string_view> unique;
  for (std::string_view entry : Split(joined, "; ")) {
    if (std::find(unique.begin(), unique.end(), entry) == unique.end()) unique.push_back(entry);
  }
  oldText = textops::Join(unique, "; ");
  return oldText;
}

Text CookieValue(const CookieText& text, const Text& name, bool valueOnly) {
  Text all(TrimSpaces(text));
  if (all.empty() || all.back() != ';') all += "; ";
  for (std::string_view raw : Split(all, ";")) {
    std::string_view entry = TrimSpaces(raw);
    if (!SameNoCase(EntryName(entry), name)) continue;
    std::string_view value;
    size_t eq = entry.find('=');
    if (entry.find(':') != std::string_view::npos) {
      if (eq != std::string_view::npos) {
        size_t colon = entry.find(':', eq + 1);
        value = entry.substr(eq + 1, colon == std::string_view::npos ? colon : colon - eq - 1);
      }
    } else if (size_t last = entry.rfind('='); last != std::string_view::npos) {
      value = entry.substr(last + 1);
    }
    if (value.empty()) return {};
    return valueOnly ? Text(value) : name + "=" + Text(value);
  }
  return {};
}

CookieText ReadBrowserCookies(CookiePort& source, const Text& url, const Text& path,
                              const Text& name) {
  Text address = url.find("://") == Text::npos ? "http://" + url : url;
  if (!address.empty() && address.back() == '/') address.pop_back();
  if (!path.empty()) {
    Text p = path;
    if (p.front() != '/') p.insert(p.begin(), '/');
    if (p.back() != '/') p.push_back('/');
    address += p;
  }
  CookieText visible = source.ScriptCookies(address);
  CookieText all = source.AllCookies(address);
  CookieText merged = MergeCookies(visible, all);
  if (!name.empty()) return CookieValue(merged, name);
  return merged;
}

}  // namespace cheyu
