#pragma once
// One JSON value and questions about it by path ("data", "content[3].subhd", "[0].x"). Texts in
// and out are GBK; inside the value is UTF-8. Input nested deeper than kJsonDepthLimit is
// refused like any text that is not JSON.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace cheyu {

// Type codes of TypeOf.
using JsonType = int;
inline constexpr JsonType kJsonNothing = 0;  // nothing there, or null
inline constexpr JsonType kJsonBool = 1;
inline constexpr JsonType kJsonNumber = 2;
inline constexpr JsonType kJsonObject = 4;
inline constexpr JsonType kJsonArray = 5;
inline constexpr JsonType kJsonString = 6;
inline constexpr JsonType kJsonOther = -1;

inline constexpr int kJsonDepthLimit = 512;

class JsonDocument {
 public:
  JsonDocument();  // holds an empty object
  ~JsonDocument();
  JsonDocument(const JsonDocument& other);
  JsonDocument& operator=(const JsonDocument& other);
  JsonDocument(JsonDocument&& other) noexcept;
  JsonDocument& operator=(JsonDocument&& other) noexcept;

  // Replaces the root by the parsed text; true when it is neither null nor missing. Text that is
  // not JSON leaves an empty document (null root).
  bool Parse(const Text& json);
  // Compact JSON text of the root.
  Text Stringify() const;

  // What Parse(Utf8ToGbk(utf8)) does, for a page as the site sends it, without taking the whole
  // text through GBK and back: the text ends at its first NUL, and the values read come out as
  // the same GBK texts.
  bool ParseUtf8(std::string_view utf8);
  // The root := the value at path, what `*this = GetDocument(path)` gives, without a copy.
  void StepDown(const Text& path);
  // What GetText("[index]." + name) gives for a plain member name (no "." or "["), without
  // building and reading that path: the harvests read two fields of every entry.
  Text ElementMemberText(std::size_t index, std::string_view name) const;
  // The same value: members in the same order, equal elements, equal numbers.
  bool operator==(const JsonDocument& other) const;

  // Member at path := value as a string, or parsed as JSON with asJson (empty counts as {}).
  void SetText(const Text& path, const Text& value, bool asJson = false);
  void SetJson(const Text& path, const Text& json);
  void SetNumber(const Text& path, double number);
  // The number at path; 0 when there is none.
  double GetNumber(const Text& path) const;
  // Compact JSON text of the value at path; empty when the path names nothing.
  Text GetJson(const Text& path) const;
  // A string as it is, a number in decimal (12, not 12.0); empty for nothing or null. With
  // asJson the compact JSON text.
  Text GetText(const Text& path, bool asJson = false) const;
  // A new document holding a copy of the value at path (empty when the path names nothing).
  JsonDocument GetDocument(const Text& path) const;
  // Members of an object or elements of an array at path (the root when empty); 0 otherwise.
  int MemberCount(const Text& path = {}) const;

  // Appends value (a string, or parsed JSON with raw) to the array at path (the root when
  // empty); a value there that is not an array becomes an empty one first.
  void ArrayPush(const Text& value, const Text& path = {}, bool raw = false);
  JsonDocument ArrayElementDocument(int index, const Text& path = {}) const;
  Text ArrayElementText(int index, const Text& path = {}, bool asJson = false) const;
  // Root element index := value (string, or parsed JSON with raw).
  void SetArrayElement(int index, const Text& value, bool raw = false);
  // Removes root element index; later elements move down.
  void RemoveArrayElement(int index);
  // Removes element i of the array named by a path of the form name[i].
  void RemoveIndexedElement(const Text& path);
  // Code 0 or 4: the root becomes {}; code 5: []; other codes change nothing.
  void Reset(JsonType type);
  void SetRoot(const Text& value, bool raw = false);
  // True when the value at path is neither null nor missing.
  bool Exists(const Text& path) const;
  // Fills `names` with the member names of the object at path (the root when empty), in order;
  // returns their number.
  int MemberNames(const Text& path, std::vector<Text>& names) const;
  JsonType TypeOf(const Text& path) const;
  // The root becomes {}.
  void Clear();

 private:
  struct Value;
  std::unique_ptr<Value> value_;
};

}  // namespace cheyu
