#include "net/ordered_json_parse.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cheyu {
namespace {

using Json = nlohmann::ordered_json;
using Members = std::vector<std::pair<const std::string, Json>>;  // what ordered_map is

// Objects up to this size find a repeated name by looking; larger ones keep an index.
constexpr std::size_t kIndexFrom = 16;

class Builder {
 public:
  explicit Builder(Json& root) : root_(root) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(Json::number_integer_t v) { return Put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Put(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return Put(v); }
  bool string(std::string& v) { return Put(std::move(v)); }
  bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) { return OpenContainer(Json::object()); }
  bool start_array(std::size_t) { return OpenContainer(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(std::string& name) {
    Container& top = open_.back();
    Members& members = top.value->get_ref<Json::object_t&>();
    std::size_t at = members.size();
    if (!top.index.empty()) {
      at = top.index.try_emplace(name, members.size()).first->second;
    } else {
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].first == name) {
          at = i;
          break;
        }
      }
    }
    if (at == members.size()) {
      members.emplace_back(name, nullptr);
      if (members.size() == kIndexFrom) {
        for (std::size_t i = 0; i < members.size(); ++i) top.index.emplace(members[i].first, i);
      } else if (members.size() > kIndexFrom) {
        top.index.emplace(std::move(name), at);
      }
    }
    slot_ = &members[at].second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  struct Container {
    Json* value;
    std::unordered_map<std::string, std::size_t> index;  // name -> member, for large objects
  };

  // Where the next value goes: the root, the end of the open array, or the member just named.
  // A container's place stays put while it is open: nothing is added to its parent until it
  // is closed.
  template <class V>
  Json* Place(V&& v) {
    if (open_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    Json& top = *open_.back().value;
    if (top.is_array()) {
      auto& elements = top.get_ref<Json::array_t&>();
      elements.emplace_back(std::forward<V>(v));
      return &elements.back();
    }
    *slot_ = Json(std::forward<V>(v));
    return slot_;
  }
  template <class V>
  bool Put(V&& v) {
    Place(std::forward<V>(v));
    return true;
  }
  bool OpenContainer(Json container) {
    open_.push_back({Place(std::move(container)), {}});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Container> open_;
  Json* slot_ = nullptr;
};

}  // namespace

bool ParseOrderedJson(std::string_view utf8, Json& out) {
  Json root;
  Builder builder(root);
  if (!Json::sax_parse(utf8, &builder)) return false;
  out = std::move(root);
  return true;
}

}  // namespace cheyu
