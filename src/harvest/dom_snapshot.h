#pragma once
// A snapshot of the page shown in the embedded browser: every frame's document with its
// elements, taken at one moment by script injected into each frame. Texts are UTF-8 as the
// page gives them; page access converts what it returns to the system's GBK.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cheyu {

struct DomOption {
  std::string text;   // the option's text as shown
  std::string value;  // its value property
};

struct DomElement {
  std::string tag;  // as the DOM names it ("SELECT"); compared ignoring case
  // Property name in lower case -> value as text. Holds the element's properties (id, name,
  // classname, src, href, value, type, innertext, ...) and, under their own names, its
  // attributes where no property of that name exists (as the old document model did).
  std::map<std::string, std::string> properties;
  bool isSelect = false;
  int selectedIndex = -1;  // selects only: -1 when no option is chosen
  std::vector<DomOption> options;
};

struct DomFrame;

struct DomDocument {
  std::string url;
  std::vector<DomElement> elements;  // document order (the "all" collection)
  int frameCount = 0;                // the document's frames.length
  std::vector<DomFrame> frames;      // the frames that answered, in frames-collection order
};

struct DomFrame {
  int index = 0;        // position in the parent's frames collection
  bool direct = false;  // the parent reaches this frame's document itself (same origin)
  DomDocument document;
};

struct DomSnapshot {
  DomDocument top;
};

// The snapshot from the JSON text the page script returns; none when it is not such a text.
// Shape: {"url", "frameCount", "elements": [{"tag", "props": {...}, "selectedIndex",
// "options": [{"text", "value"}]}], "frames": [{"index", "direct", "document": {...}}]}.
std::optional<DomSnapshot> ParseDomSnapshot(std::string_view json);

// True when every frame of every document answered (frames.length children everywhere).
bool IsComplete(const DomDocument& document);

}  // namespace cheyu
