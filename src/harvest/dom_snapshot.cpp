#include "harvest/dom_snapshot.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace cheyu {
namespace {

using nlohmann::json;

// Frames nested deeper than this are left out (the page could nest them without end).
constexpr int kMaxFrameDepth = 64;

std::string AsText(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>());
  if (v.is_number_float()) return v.dump();
  return {};
}

int AsInt(const json& v, int fallback) {
  if (v.is_number_integer() || v.is_number_unsigned()) return static_cast<int>(v.get<long long>());
  return fallback;
}

std::string LowerAscii(std::string s) {
  for (auto& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

DomElement ElementFrom(const json& e) {
  DomElement element;
  if (!e.is_object()) return element;
  if (auto t = e.find("tag"); t != e.end()) element.tag = AsText(*t);
  if (auto p = e.find("props"); p != e.end() && p->is_object()) {
    for (auto it = p->begin(); it != p->end(); ++it) {
      element.properties.emplace(LowerAscii(it.key()), AsText(it.value()));
    }
  }
  if (auto o = e.find("options"); o != e.end() && o->is_array()) {
    element.isSelect = true;
    for (const auto& opt : *o) {
      DomOption option;
      if (opt.is_object()) {
        option.text = AsText(opt.value("text", json()));
        option.value = AsText(opt.value("value", json()));
      }
      element.options.push_back(std::move(option));
    }
    element.selectedIndex = AsInt(e.value("selectedIndex", json()), -1);
  }
  return element;
}

DomDocument DocumentFrom(const json& d, int depth) {
  DomDocument document;
  if (!d.is_object()) return document;
  document.url = AsText(d.value("url", json()));
  document.frameCount = AsInt(d.value("frameCount", json()), 0);
  if (auto e = d.find("elements"); e != d.end() && e->is_array()) {
    document.elements.reserve(e->size());
    for (const auto& element : *e) document.elements.push_back(ElementFrom(element));
  }
  if (auto f = d.find("frames"); f != d.end() && f->is_array() && depth < kMaxFrameDepth) {
    for (const auto& frame : *f) {
      if (!frame.is_object()) continue;
      auto doc = frame.find("document");
      if (doc == frame.end() || !doc->is_object()) continue;  // the frame did not answer
      DomFrame child;
      child.index = AsInt(frame.value("index", json()), 0);
      json direct = frame.value("direct", json());
      child.direct = direct.is_boolean() && direct.get<bool>();
      child.document = DocumentFrom(*doc, depth + 1);
      document.frames.push_back(std::move(child));
    }
    std::stable_sort(document.frames.begin(), document.frames.end(),
                     [](const DomFrame& a, const DomFrame& b) { return a.index < b.index; });
  }
  return document;
}

}  // namespace

std::optional<DomSnapshot> ParseDomSnapshot(std::string_view text) {
  json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return std::nullopt;
  DomSnapshot snapshot;
  snapshot.top = DocumentFrom(j, 0);
  return snapshot;
}

bool IsComplete(const DomDocument& document) {
  if (static_cast<int>(document.frames.size()) != document.frameCount) return false;
  for (const auto& f : document.frames) {
    if (!IsComplete(f.document)) return false;
  }
  return true;
}

}  // namespace cheyu
