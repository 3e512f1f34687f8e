#pragma once
// The region catalogue (what the region selector shows) and the site table, index-aligned.
#include <vector>

#include "text/text.h"

namespace cheyu {

// Base64 of the region lines as GBK text, each ending in CR LF.
extern const char* const RegionListData;

// Decodes base64 (spaces, ideographic spaces and CR LF pairs are skipped; "=" ends the text).
Bytes Base64Decode(const Text& text);

// The region rows, in the fixed order, from RegionListData.
std::vector<Text> RegionCatalogue();

// Base address of each region's site: "https://host", no trailing "/".
using SiteTable = std::vector<Text>;

// The built-in address text: one "http://..." address per region, CR LF between them.
Text BuiltInSiteAddressText();

// Every "http" becomes "https", then the text is split at CR LF.
SiteTable BuildSiteTable(const Text& addressText);

// A site setting taken as it stands: one base address for every region, or one per line.
SiteTable SiteTableFromSetting(const Text& setting, size_t regionCount);

// The range rule every region user applies before it opens, reads or requests anything.
bool InSiteRange(int index, const SiteTable& sites);

// Splits at every `separator`; a separator at the very end gives no empty last piece.
std::vector<Text> SplitLines(const Text& text, const Text& separator = "\r\n");

}  // namespace cheyu
