#pragma once
// Reads elements, properties and select-box values from the page shown in the embedded browser.
// A PageAccess lives for one button click on the UI thread; only the texts it returns leave it.
//
// The selector, the text that picks an element:
// * "key=value" (split at the first "="; the key in lower case). "id" and "name" are first
//   looked up directly; otherwise the element's property named by the key must equal the value,
//   ignoring case. "class" means "classname"; for "classname", "src", "href" and keys written
//   with a leading "?" the property need only contain the value.
// * A text without "=" that reads as a non-zero number n selects element n of the tag given to
//   the search; any other text is itself the tag, and the search's index picks the element.
// * With index 0, a "[n]" in the selector becomes the index and is removed from it ("x[2]" selects
//   the third match).
#include <memory>
#include <optional>
#include <vector>

#include "harvest/document_port.h"
#include "text/text.h"

namespace cheyu {

// An element of the attached snapshot; null for none. Valid until the next successful Attach.
using ElementRef = const DomElement*;

class PageAccess {
 public:
  PageAccess() = default;
  PageAccess(const PageAccess&) = delete;
  PageAccess& operator=(const PageAccess&) = delete;

  // Takes the page from `source` (kept for attaching again); true when a document was obtained.
  bool Attach(DocumentPort& source);
  // The element `selector` picks among the elements of `tag` (empty: "*"), or null.
  ElementRef FindElement(const Text& selector, const Text& tag = "", int index = 0);
  // The document's own lookup of an id or name in each document's collection of `tag`.
  // For the tag "select" the answer of the last document is the one kept.
  ElementRef LookupByIdOrName(const Text& value, const Text& tag, int index);
  // Every element of `tag` (empty: "*") of every document, frame documents that the parent
  // reaches directly once more after their parent's own elements.
  std::vector<ElementRef> ElementsByTag(const Text& tag);
  void ResetCaches();
  // The main document first, then the frame documents: for each frame, its own frame
  // documents first, then itself.
  std::vector<const DomDocument*> Documents();
  // The property by name (any letter case); empty text when the element lacks it.
  Text ReadProperty(ElementRef element, const Text& name);
  // The "value" property of the element `selector` picks; empty text when there is none.
  Text GetElementValue(const Text& selector, const Text& tag = "*", int index = 0);
  ElementRef FindSelect(const Text& selector, int index = 0);
  // The first option whose text is exactly `text`; 0 when none is.
  int FindOptionByText(ElementRef select, const Text& text);
  // `which` is a 1-based option number in plain decimal, or else an option's text.
  Text GetOptionValue(ElementRef select, const Text& which);
  // -1 when no option is chosen; 0 for anything that is not a select.
  int GetSelectedIndex(ElementRef select);
  // Attaches again through the stored source when no document is held.
  void EnsureDocument();

  // The value of the chosen option of the select with this id; empty text when there is none.
  Text ReadSelectValue(const Text& id);

 private:
  struct Collection {
    const DomDocument* document;
    std::vector<ElementRef> elements;
  };

  std::vector<const DomDocument*> DocumentList() const;

  DocumentPort* source_ = nullptr;
  std::unique_ptr<DomSnapshot> document_;
  // The caches hold for exactly the tag they were built for (compared case-sensitively).
  Text elementsTag_;
  std::vector<ElementRef> elements_;
  bool hasElements_ = false;
  Text lookupTag_;
  std::vector<Collection> collections_;
  bool hasCollections_ = false;
};

}  // namespace cheyu
