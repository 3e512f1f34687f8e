#include "harvest/page_access.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "text/encoding.h"

namespace cheyu {
namespace {

std::string LowerAscii(std::string s) {
  for (auto& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

// The integer a text starts with, as the old number conversion read it (0 when there is none).
long long LeadingInteger(const std::string& s) {
  errno = 0;
  long long n = std::strtoll(s.c_str(), nullptr, 10);
  return errno == ERANGE ? 0 : n;
}

int ClampToInt(long long n) {
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

// True when `s` is exactly the plain decimal form of an integer ("12", "-1"; not "012", "+1").
bool IsPlainDecimal(const std::string& s, long long& n) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  n = std::strtoll(s.c_str(), &end, 10);
  return errno != ERANGE && *end == '\0' && std::to_string(n) == s;
}

bool HasTag(const DomElement& e, const std::string& tag) {
  return tag == "*" || EqualsIgnoringCase(e.tag, tag);
}

const std::string* Property(const DomElement& e, const std::string& lowerName) {
  auto it = e.properties.find(lowerName);
  return it == e.properties.end() ? nullptr : &it->second;
}

// The document's named-item lookup: the elements whose id or name is exactly `value`.
std::vector<ElementRef> NamedItems(const std::vector<ElementRef>& collection,
                                   const std::string& value) {
  std::vector<ElementRef> found;
  for (ElementRef e : collection) {
    const std::string* id = Property(*e, "id");
    const std::string* name = Property(*e, "name");
    if ((id && *id == value) || (name && *name == value)) found.push_back(e);
  }
  return found;
}

void AppendFrameDocuments(const DomDocument& d, std::vector<const DomDocument*>& out) {
  for (const auto& f : d.frames) {
    AppendFrameDocuments(f.document, out);
    out.push_back(&f.document);
  }
}

// A document's elements of `tag`, then those of the frames it reaches directly, depth first.
void GatherElements(const DomDocument& d, const std::string& tag, std::vector<ElementRef>& out) {
  for (const auto& e : d.elements) {
    if (HasTag(e, tag)) out.push_back(&e);
  }
  for (const auto& f : d.frames) {
    if (f.direct) GatherElements(f.document, tag, out);
  }
}

}  // namespace

bool PageAccess::Attach(DocumentPort& source) {
  source_ = &source;
  std::optional<DomSnapshot> snapshot = source.TakeSnapshot();
  if (snapshot) document_ = std::make_unique<DomSnapshot>(std::move(*snapshot));
  ResetCaches();
  return snapshot.has_value();
}

void PageAccess::EnsureDocument() {
  if (!document_ && source_) Attach(*source_);
}

void PageAccess::ResetCaches() {
  elementsTag_.clear();
  elements_.clear();
  hasElements_ = false;
  lookupTag_.clear();
  collections_.clear();
  hasCollections_ = false;
}

std::vector<const DomDocument*> PageAccess::Documents() {
  EnsureDocument();
  return DocumentList();
}

std::vector<const DomDocument*> PageAccess::DocumentList() const {
  std::vector<const DomDocument*> documents;
  if (!document_) return documents;
  documents.push_back(&document_->top);
  AppendFrameDocuments(document_->top, documents);
  return documents;
}

std::vector<ElementRef> PageAccess::ElementsByTag(const Text& tag) {
  const Text wanted = tag.empty() ? Text("*") : tag;
  EnsureDocument();
  if (hasElements_ && wanted == elementsTag_) return elements_;
  elementsTag_ = wanted;
  elements_.clear();
  const std::string utf8Tag = GbkToUtf8(wanted);
  for (const DomDocument* d : DocumentList()) GatherElements(*d, utf8Tag, elements_);
  hasElements_ = true;
  return elements_;
}

ElementRef PageAccess::LookupByIdOrName(const Text& value, const Text& tag, int index) {
  if (!hasCollections_ || tag != lookupTag_) {
    // Documents() may attach again, which empties the caches: take the list first.
    std::vector<const DomDocument*> documents = Documents();
    lookupTag_ = tag;
    collections_.clear();
    const std::string utf8Tag = GbkToUtf8(tag);
    for (const DomDocument* d : documents) {
      Collection c{d, {}};
      for (const auto& e : d->elements) {
        if (HasTag(e, utf8Tag)) c.elements.push_back(&e);
      }
      collections_.push_back(std::move(c));
    }
    hasCollections_ = true;
  }
  const std::string utf8Value = GbkToUtf8(value);
  const bool selectTag = EqualsIgnoringCase(tag, "select");
  ElementRef kept = nullptr;
  for (const auto& c : collections_) {
    std::vector<ElementRef> x = NamedItems(c.elements, utf8Value);
    if (selectTag) {
      // The last document's answer is kept, even an empty one; of several, the first.
      kept = x.empty() ? nullptr : x.front();
      continue;
    }
    if (x.empty()) continue;
    if (x.size() == 1) return x.front();  // a single element has no items to pick from
    // Several elements share the id or name: the index-th of them.
    return index >= 0 && static_cast<size_t>(index) < x.size() ? x[index] : nullptr;
  }
  return kept;
}

ElementRef PageAccess::FindElement(const Text& selector, const Text& tag, int index) {
  Text wanted = tag.empty() ? Text("*") : tag;
  EnsureDocument();
  Text s = selector;
  if (index == 0) {
    size_t open = s.find('[');
    if (open != Text::npos && s.find(']', open + 1) != Text::npos) {
      index = ClampToInt(LeadingInteger(s.substr(open + 1)));
      const Text mark = "[" + std::to_string(index) + "]";
      if (size_t at = s.find(mark); at != Text::npos) s.erase(at, mark.size());
    }
  }

  size_t eq = s.find('=');
  if (eq != Text::npos) {
    std::string key = LowerAscii(s.substr(0, eq));
    const Text value = s.substr(eq + 1);
    if (key == "id" || key == "name") {
      if (ElementRef x = LookupByIdOrName(value, wanted, index)) return x;
    }
    const std::string v = LowerAscii(GbkToUtf8(value));
    std::vector<ElementRef> list = ElementsByTag(wanted);
    if (key == "class") key = "classname";
    bool containing = key == "classname" || key == "src" || key == "href";
    if (!key.empty() && key.front() == '?') {
      containing = true;
      key.erase(0, 1);
    }
    key = LowerAscii(GbkToUtf8(key));
    int count = 0;
    for (ElementRef e : list) {
      const std::string* p = Property(*e, key);
      const std::string property = p ? LowerAscii(*p) : std::string();
      bool match = containing ? property.find(v) != std::string::npos : property == v;
      if (!match) continue;
      if (count == index) return e;
      ++count;
    }
    return nullptr;
  }

  long long n = LeadingInteger(s);
  if (n == 0) {
    wanted = s;
    n = index;
  }
  std::vector<ElementRef> list = ElementsByTag(wanted);
  return n >= 0 && static_cast<unsigned long long>(n) < list.size() ? list[n] : nullptr;
}

Text PageAccess::ReadProperty(ElementRef element, const Text& name) {
  if (!element) return {};
  const std::string* p = Property(*element, LowerAscii(GbkToUtf8(name)));
  return p ? Utf8ToGbk(*p) : Text();
}

Text PageAccess::GetElementValue(const Text& selector, const Text& tag, int index) {
  ElementRef e = FindElement(selector, tag, index);
  return e ? ReadProperty(e, "value") : Text();
}

ElementRef PageAccess::FindSelect(const Text& selector, int index) {
  return FindElement(selector, "select", index);
}

int PageAccess::FindOptionByText(ElementRef select, const Text& text) {
  if (!select) return 0;
  const std::string wanted = GbkToUtf8(text);
  for (size_t i = 0; i < select->options.size(); ++i) {
    if (select->options[i].text == wanted) return static_cast<int>(i);
  }
  return 0;
}

Text PageAccess::GetOptionValue(ElementRef select, const Text& which) {
  long long n = 0;
  // Option numbers start at 1; anything below names no option (and n - 1 must not overflow).
  long long i = IsPlainDecimal(which, n) ? (n < 1 ? -1 : n - 1) : FindOptionByText(select, which);
  if (!select || i < 0 || static_cast<unsigned long long>(i) >= select->options.size()) return {};
  return Utf8ToGbk(select->options[i].value);
}

int PageAccess::GetSelectedIndex(ElementRef select) {
  if (!select) return 0;
  if (select->isSelect) return select->selectedIndex;
  const std::string* p = Property(*select, "selectedindex");
  return p ? ClampToInt(LeadingInteger(*p)) : 0;
}

Text PageAccess::ReadSelectValue(const Text& id) {
  ElementRef select = FindSelect("id=" + id);
  if (!select) return {};
  return GetOptionValue(select,
                        std::to_string(static_cast<long long>(GetSelectedIndex(select)) + 1));
}

}  // namespace cheyu
