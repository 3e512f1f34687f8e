#pragma once
// A text of 16 bytes that holds up to 15 bytes in place (every plate number fits) and only
// longer texts on the heap: the query list keeps a million of them.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace cheyu {

class CompactText {
 public:
  CompactText() noexcept { raw_[kTag] = 0; }
  explicit CompactText(std::string_view text) { Assign(text); }
  CompactText(const CompactText& other) { Assign(other.view()); }
  CompactText(CompactText&& other) noexcept {
    std::memcpy(raw_, other.raw_, sizeof raw_);
    other.raw_[kTag] = 0;
  }
  CompactText& operator=(const CompactText& other) {
    if (this != &other) {
      CompactText copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  CompactText& operator=(CompactText&& other) noexcept {
    if (this != &other) {
      Release();
      std::memcpy(raw_, other.raw_, sizeof raw_);
      other.raw_[kTag] = 0;
    }
    return *this;
  }
  ~CompactText() { Release(); }

  std::string_view view() const {
    if (!OnHeap()) return {reinterpret_cast<const char*>(raw_), raw_[kTag]};
    return {HeapPointer(), HeapSize()};
  }

 private:
  static constexpr std::size_t kTag = 15;
  static constexpr unsigned char kHeapTag = 0xFF;

  bool OnHeap() const { return raw_[kTag] == kHeapTag; }
  char* HeapPointer() const {
    char* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }
  std::uint32_t HeapSize() const {
    std::uint32_t n;
    std::memcpy(&n, raw_ + sizeof(char*), sizeof n);
    return n;
  }
  void Assign(std::string_view text) {
    if (text.size() < kTag) {
      std::memcpy(raw_, text.data(), text.size());
      raw_[kTag] = static_cast<unsigned char>(text.size());
      return;
    }
    char* p = new char[text.size()];
    std::memcpy(p, text.data(), text.size());
    auto n = static_cast<std::uint32_t>(text.size());
    std::memcpy(raw_, &p, sizeof p);
    std::memcpy(raw_ + sizeof(char*), &n, sizeof n);
    raw_[kTag] = kHeapTag;
  }
  void Release() {
    if (OnHeap()) delete[] HeapPointer();
    raw_[kTag] = 0;
  }

  alignas(8) unsigned char raw_[16];
};

static_assert(sizeof(CompactText) == 16);

}  // namespace cheyu
