#include "net/json_document.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "net/ordered_json_parse.h"
#include "text/encoding.h"

namespace cheyu {

using Json = nlohmann::ordered_json;

struct JsonDocument::Value {
  Json root = Json::object();
};

namespace {

struct Step {
  bool isIndex = false;
  std::string name;  // UTF-8
  size_t index = 0;
};

// Steps of a GBK path: names separated by ".", indexes written "[n]"; nullopt when malformed.
std::optional<std::vector<Step>> ParsePath(const Text& gbkPath) {
  const std::string path = GbkToUtf8(gbkPath);
  std::vector<Step> steps;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '[') {
      size_t close = path.find(']', i);
      if (close == std::string::npos || close == i + 1) return std::nullopt;
      Step s;
      s.isIndex = true;
      for (size_t k = i + 1; k < close; ++k) {
        if (path[k] < '0' || path[k] > '9' || s.index > (SIZE_MAX - 9) / 10) return std::nullopt;
        s.index = s.index * 10 + static_cast<size_t>(path[k] - '0');
      }
      steps.push_back(std::move(s));
      i = close + 1;
      continue;
    }
    // Name steps after the first are preceded by ".".
    if ((path[i] == '.') != !steps.empty()) return std::nullopt;
    if (path[i] == '.') ++i;
    size_t end = path.find_first_of(".[", i);
    if (end == std::string::npos) end = path.size();
    Step named;
    named.name = path.substr(i, end - i);
    steps.push_back(std::move(named));
    i = end;
  }
  return steps;
}

const Json* Child(const Json& v, const Step& s) {
  if (s.isIndex) return v.is_array() && s.index < v.size() ? &v[s.index] : nullptr;
  if (!v.is_object()) return nullptr;
  auto it = v.find(s.name);
  return it == v.end() ? nullptr : &*it;
}

const Json* Resolve(const Json& root, const Text& path) {
  auto steps = ParsePath(path);
  if (!steps) return nullptr;
  const Json* v = &root;
  for (const Step& s : *steps) {
    if (!(v = Child(*v, s))) return nullptr;
  }
  return v;
}

// The container that the last step of `steps` applies to; null when a step before it is missing.
Json* ResolveParent(Json& root, const std::vector<Step>& steps) {
  Json* v = &root;
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    v = const_cast<Json*>(Child(*v, steps[i]));
    if (!v) return nullptr;
  }
  return v;
}

// The deepest nesting of arrays and objects in a JSON text (0 for a plain value).
int NestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Deeper nesting than the limit is refused before parsing, and the setters refuse what would
// nest a document deeper (see Fits), so neither parsing, copying nor writing a document ever
// recurses deeper than that.
std::optional<Json> ParseJsonText(std::string_view utf8) {
  if (NestingDepth(utf8) > kJsonDepthLimit) return std::nullopt;
  Json parsed;
  if (!ParseOrderedJson(utf8, parsed)) return std::nullopt;
  return parsed;
}

// A value a setter stores, with the depth of its nesting.
struct NewValue {
  Json json;
  int depth = 0;
};

// The value a setter stores: the text as a string, or parsed as JSON (empty counting as {}).
std::optional<NewValue> MakeValue(const Text& value, bool asJson) {
  if (!asJson) return NewValue{Json(GbkToUtf8(value)), 0};
  if (value.empty()) return NewValue{Json::object(), 1};
  const std::string utf8 = GbkToUtf8(value);
  auto parsed = ParseJsonText(utf8);
  if (!parsed) return std::nullopt;
  return NewValue{std::move(*parsed), NestingDepth(utf8)};
}

// Whether a value of depth `depth` may be stored `level` containers below the root (the steps
// of its path; one more for an array element pushed at a path).
bool Fits(std::size_t level, int depth) {
  return level + static_cast<std::size_t>(depth) <= static_cast<std::size_t>(kJsonDepthLimit);
}

std::size_t StepCount(const Text& path) {
  auto steps = ParsePath(path);
  return steps ? steps->size() : 0;
}

Text Compact(const Json& v) {
  return Utf8ToGbk(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Text NumberText(const Json& v) {
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e21) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.0f", d == 0 ? 0.0 : d);
      return buf;
    }
  }
  return v.dump();
}

Text ValueText(const Json* v, bool asJson) {
  if (!v) return {};
  if (asJson) return Compact(*v);
  if (v->is_null()) return {};
  if (v->is_string()) return Utf8ToGbk(v->get_ref<const std::string&>());
  if (v->is_number()) return NumberText(*v);
  return Compact(*v);
}

// Stores `value` at the place `path` names; a missing step before the last changes nothing.
void Assign(Json& root, const Text& path, Json value) {
  auto steps = ParsePath(path);
  if (!steps) return;
  if (steps->empty()) {
    root = std::move(value);
    return;
  }
  Json* parent = ResolveParent(root, *steps);
  if (!parent) return;
  const Step& last = steps->back();
  if (last.isIndex) {
    if (!parent->is_array() || last.index > parent->size()) return;
    if (last.index == parent->size()) {
      parent->push_back(std::move(value));
    } else {
      (*parent)[last.index] = std::move(value);
    }
  } else if (parent->is_object()) {
    (*parent)[last.name] = std::move(value);
  }
}

Json* ResolveMutable(Json& root, const Text& path) {
  return const_cast<Json*>(Resolve(root, path));
}

}  // namespace

JsonDocument::JsonDocument() : value_(std::make_unique<Value>()) {}
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(const JsonDocument& other)
    : value_(std::make_unique<Value>(*other.value_)) {}
JsonDocument& JsonDocument::operator=(const JsonDocument& other) {
  if (this != &other) value_ = std::make_unique<Value>(*other.value_);
  return *this;
}
JsonDocument::JsonDocument(JsonDocument&& other) noexcept : value_(std::move(other.value_)) {
  other.value_ = std::make_unique<Value>();
}
JsonDocument& JsonDocument::operator=(JsonDocument&& other) noexcept {
  std::swap(value_, other.value_);
  return *this;
}

bool JsonDocument::Parse(const Text& json) {
  value_->root = nullptr;
  if (auto parsed = ParseJsonText(GbkToUtf8(json))) value_->root = std::move(*parsed);
  return !value_->root.is_null();
}

bool JsonDocument::ParseUtf8(std::string_view utf8) {
  utf8 = utf8.substr(0, utf8.find('\0'));
  // A text that GBK would change (a character it lacks, a malformed byte) takes the round trip,
  // so that it reads exactly as it always has.
  if (!RoundTripsThroughGbk(utf8)) return Parse(Utf8ToGbk(utf8));
  value_->root = nullptr;
  if (auto parsed = ParseJsonText(utf8)) value_->root = std::move(*parsed);
  return !value_->root.is_null();
}

void JsonDocument::StepDown(const Text& path) {
  Json* v = ResolveMutable(value_->root, path);
  Json taken = v ? std::move(*v) : Json(nullptr);
  value_->root = std::move(taken);
}

Text JsonDocument::ElementMemberText(std::size_t index, std::string_view name) const {
  const Json& root = value_->root;
  if (!root.is_array() || index >= root.size()) return {};
  const Json& element = root[index];
  if (!element.is_object()) return {};
  const std::string utf8 = GbkToUtf8(name);
  for (const auto& [key, value] : element.get_ref<const Json::object_t&>()) {
    if (key == utf8) return ValueText(&value, false);
  }
  return {};
}

bool JsonDocument::operator==(const JsonDocument& other) const {
  return value_->root == other.value_->root;
}

Text JsonDocument::Stringify() const { return Compact(value_->root); }

void JsonDocument::SetText(const Text& path, const Text& value, bool asJson) {
  auto v = MakeValue(value, asJson);
  if (v && Fits(StepCount(path), v->depth)) Assign(value_->root, path, std::move(v->json));
}

void JsonDocument::SetJson(const Text& path, const Text& json) { SetText(path, json, true); }

void JsonDocument::SetNumber(const Text& path, double number) {
  // Integral values are kept as integers so that they are written without ".0".
  if (std::isfinite(number) && number == std::floor(number) &&
      std::fabs(number) < 9007199254740992.0) {
    Assign(value_->root, path, Json(static_cast<std::int64_t>(number)));
  } else {
    Assign(value_->root, path, Json(number));
  }
}

double JsonDocument::GetNumber(const Text& path) const {
  const Json* v = Resolve(value_->root, path);
  return v && v->is_number() ? v->get<double>() : 0.0;
}

Text JsonDocument::GetJson(const Text& path) const { return GetText(path, true); }

Text JsonDocument::GetText(const Text& path, bool asJson) const {
  if (value_->root.is_null()) return {};
  return ValueText(Resolve(value_->root, path), asJson);
}

JsonDocument JsonDocument::GetDocument(const Text& path) const {
  JsonDocument doc;
  const Json* v = Resolve(value_->root, path);
  doc.value_->root = v ? *v : Json(nullptr);
  return doc;
}

int JsonDocument::MemberCount(const Text& path) const {
  const Json* v = Resolve(value_->root, path);
  return v && (v->is_object() || v->is_array()) ? static_cast<int>(v->size()) : 0;
}

void JsonDocument::ArrayPush(const Text& value, const Text& path, bool raw) {
  auto v = MakeValue(value, raw);
  if (!v || !Fits(StepCount(path) + 1, v->depth)) return;
  Json* target = ResolveMutable(value_->root, path);
  if (!target) {
    Assign(value_->root, path, Json::array());
    target = ResolveMutable(value_->root, path);
    if (!target) return;
  }
  if (!target->is_array()) *target = Json::array();
  target->push_back(std::move(v->json));
}

JsonDocument JsonDocument::ArrayElementDocument(int index, const Text& path) const {
  JsonDocument doc;
  const Json* array = Resolve(value_->root, path);
  bool there =
      array && array->is_array() && index >= 0 && static_cast<size_t>(index) < array->size();
  doc.value_->root = there ? (*array)[static_cast<size_t>(index)] : Json(nullptr);
  return doc;
}

Text JsonDocument::ArrayElementText(int index, const Text& path, bool asJson) const {
  const Json* array = Resolve(value_->root, path);
  if (!array || !array->is_array() || index < 0 || static_cast<size_t>(index) >= array->size()) {
    return {};
  }
  return ValueText(&(*array)[static_cast<size_t>(index)], asJson);
}

void JsonDocument::SetArrayElement(int index, const Text& value, bool raw) {
  if (index < 0) return;
  auto v = MakeValue(value, raw);
  if (v && Fits(1, v->depth))
    Assign(value_->root, "[" + std::to_string(index) + "]", std::move(v->json));
}

void JsonDocument::RemoveArrayElement(int index) {
  Json& root = value_->root;
  if (root.is_array() && index >= 0 && static_cast<size_t>(index) < root.size()) {
    root.erase(static_cast<size_t>(index));
  }
}

void JsonDocument::RemoveIndexedElement(const Text& path) {
  auto steps = ParsePath(path);
  if (!steps || steps->empty() || !steps->back().isIndex) return;
  Json* array = ResolveParent(value_->root, *steps);
  size_t i = steps->back().index;
  if (array && array->is_array() && i < array->size()) array->erase(i);
}

void JsonDocument::Reset(JsonType type) {
  if (type == kJsonNothing || type == kJsonObject) value_->root = Json::object();
  if (type == kJsonArray) value_->root = Json::array();
}

void JsonDocument::SetRoot(const Text& value, bool raw) {
  if (auto v = MakeValue(value, raw)) value_->root = std::move(v->json);
}

bool JsonDocument::Exists(const Text& path) const {
  const Json* v = Resolve(value_->root, path);
  return v && !v->is_null();
}

int JsonDocument::MemberNames(const Text& path, std::vector<Text>& names) const {
  names.clear();
  const Json* v = Resolve(value_->root, path);
  if (v && v->is_object()) {
    for (const auto& item : v->items()) names.push_back(Utf8ToGbk(item.key()));
  }
  return static_cast<int>(names.size());
}

JsonType JsonDocument::TypeOf(const Text& path) const {
  const Json* v = Resolve(value_->root, path);
  if (!v || v->is_null()) return kJsonNothing;
  if (v->is_boolean()) return kJsonBool;
  if (v->is_number()) return kJsonNumber;
  if (v->is_object()) return kJsonObject;
  if (v->is_array()) return kJsonArray;
  if (v->is_string()) return kJsonString;
  return kJsonOther;
}

void JsonDocument::Clear() { value_->root = Json::object(); }

}  // namespace cheyu
