#pragma once
// What the system relies on from a regional traffic-management site: the publication page,
// the two paged endpoints, the form controls read from the page and the request header lines.

namespace cheyu::site {

// Appended to a region's base address (scheme and host, no trailing "/").
inline constexpr char kPublicationPage[] = "/views/vehxhhdpub.html";
inline constexpr char kSegmentEndpoint[] = "/m/mvehxh/getTfhdList";
inline constexpr char kOverdueEndpoint[] = "/m/mvehxh/getDiscardList";

// Ids of the form controls on the publication page.
inline constexpr char kAuthorityId[] = "glbm";       // select: managing authority
inline constexpr char kPlateTypeId[] = "hpzl";       // select: plate type
inline constexpr char kStartTimeId[] = "startTime";  // value: start of the release period
inline constexpr char kEndTimeId[] = "endTime";      // value: end of the release period

// Form keys, in the order the requests carry them.
inline constexpr char kPageKey[] = "page";
inline constexpr char kAuthorityKey[] = "glbm";
inline constexpr char kPlateTypeKey[] = "hpzl";
inline constexpr char kStartTimeKey[] = "startTime";
inline constexpr char kEndTimeKey[] = "endTime";

// Both endpoints are asked with these header lines.
inline constexpr char kRequestHeaders[] =
    "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
    "X-Requested-With: XMLHttpRequest";

// Answer fields (UTF-8 JSON). Segment pages: data.list.totalCount, data.list.content[].subhd,
// data.list.content[].tfrq. Overdue pages: data.totalCount, data.content[].hphm.
inline constexpr char kDataField[] = "data";
inline constexpr char kListField[] = "list";
inline constexpr char kTotalCountField[] = "totalCount";
inline constexpr char kContentField[] = "content";
inline constexpr char kSegmentField[] = "subhd";
inline constexpr char kReleaseTimeField[] = "tfrq";
inline constexpr char kPlateField[] = "hphm";

}  // namespace cheyu::site
