#include "app/regions/region_page.h"

#include "harvest/site_interface.h"

namespace cheyu {

std::optional<Text> PublicationPageAddress(const AppState& state, int regionIndex) {
  const SiteTable sites = state.Sites();
  if (!InSiteRange(regionIndex, sites)) return std::nullopt;
  return sites[static_cast<size_t>(regionIndex)] + site::kPublicationPage;
}

}  // namespace cheyu
