#pragma once
// The page 按钮1 "跳转该地区" opens in the embedded browser.
#include <optional>

#include "app/state/app_state.h"

namespace cheyu {

// The publication page of the region at `regionIndex` (the current index of 组合框1, -1 when
// none); nothing when the range rule stops the click.
std::optional<Text> PublicationPageAddress(const AppState& state, int regionIndex);

}  // namespace cheyu
