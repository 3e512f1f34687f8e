#include "net/request_headers.h"

#include "text/text_ops.h"

namespace cheyu {

using textops::ContainsNoCase;
using textops::Split;
using textops::TrimSpaces;

Text AgentString(std::string_view headers) {
  if (!ContainsNoCase(headers, "User-Agent:")) return Text(kDefaultAgent);
  Text searched = Text(headers) + "\r\n";
  Text agent;
  if (size_t at = searched.find("User-Agent:"); at != Text::npos) {
    size_t begin = at + 11;
    agent =
        TrimSpaces(std::string_view(searched).substr(begin, searched.find("\r\n", begin) - begin));
  }
  if (agent.empty()) agent = TrimSpaces(headers.substr(headers.find(':') + 1));
  return agent;
}

Text CompleteHeaders(std::string_view headers, std::string_view url, int method) {
  Text out = headers.empty() ? Text("Accept: */*") : Text(headers);
  if (!ContainsNoCase(out, "Accept:")) out += "\r\nAccept: */*";
  if (!ContainsNoCase(out, "Referer:")) out += "\r\nReferer: " + Text(url);
  if (!ContainsNoCase(out, "Accept-Language:")) out += "\r\nAccept-Language: zh-cn";
  if (method == 1 && !ContainsNoCase(out, "Content-Type:")) {
    out += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
  return out;
}

Text FixHeaderNames(std::string_view headers) {
  Text out;
  bool first = true;
  for (std::string_view line : Split(headers, "\r\n")) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    Text name(line.substr(0, colon));
    bool wordStart = true;
    for (char& c : name) {
      if (wordStart && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      wordStart = c == '-';
    }
    if (!first) out += "\r\n";
    first = false;
    out += name;
    out += line.substr(colon);
  }
  return out;
}

Text AppendCookieLine(std::string_view headers, std::string_view cookies) {
  Text out(headers);
  // A cookie text ends at a line break: what follows one never goes out as a header of its own.
  cookies = cookies.substr(0, cookies.find_first_of("\r\n"));
  if (cookies.empty()) return out;
  out += "\r\n";
  if (cookies.find("Cookie:") == std::string_view::npos) out += "Cookie: ";
  out += cookies;
  return out;
}

CookieText ReturnedCookies(std::string_view headerBlock) {
  static constexpr std::string_view kName = "Set-Cookie:";
  CookieText out;
  for (std::string_view line : Split(headerBlock, "\r\n")) {
    size_t sep = line.find(": ");
    if (sep == std::string_view::npos || line.substr(0, sep) != "Set-Cookie") continue;
    if (line.find(';') != std::string_view::npos) {
      size_t begin = line.find(kName) + kName.size();
      out += TrimSpaces(line.substr(begin, line.find(';', begin) - begin));
    } else {
      Text rest;
      for (size_t pos = 0;;) {
        size_t hit = textops::FindNoCase(line, kName, pos);
        rest += line.substr(pos, hit - pos);
        if (hit == std::string_view::npos) break;
        pos = hit + kName.size();
      }
      out += TrimSpaces(rest);
    }
    out += "; ";
  }
  if (out.size() >= 2) out.resize(out.size() - 2);
  return out;
}

}  // namespace cheyu
