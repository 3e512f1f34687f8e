#pragma once
// Parsing JSON into an ordered value in time linear in its size. nlohmann's own parser inserts
// each member of an ordered object by a linear search for its name, so an object of n members
// costs n² steps (a page with 100,000 members took minutes).
#include <nlohmann/json.hpp>
#include <string_view>

namespace cheyu {

// The whole text as one JSON value, members in text order; a repeated name keeps its first
// place and its last value (as nlohmann's parser does). False when the text is not JSON.
bool ParseOrderedJson(std::string_view utf8, nlohmann::ordered_json& out);

}  // namespace cheyu
