// The 53 regions of the region selector: GBK lines "name-prefix" CR LF, base64-encoded.
#include "app/regions/region_catalogue.h"

namespace cheyu {

const char* const RegionListData =
    "sbG+qS2+qUENCszsvfItvfJBDQq607GxLby9Tw0Kyb3O9y29+k8NCsTaw8m5xS3DyU8NCsHJxP4twclPDQq8qsHW"
    "LbyqTw0KutrB+r2tLbraTw0Kyc+6oy27pkENCr2ty9XEz76pLcvVQQ0Kva3L1c7ezv0ty9VCDQq9rcvV0OzW3S3L"
    "1UMNCr2ty9Wzo9bdLcvVRA0Kva3L1cvV1t0ty9VFDQq9rcvVxM/NqC3L1UYNCr2ty9XBrNTGuNsty9VHDQq9rcvV"
    "u7Swsi3L1UgNCr2ty9XRzrPHLcvVSg0Kva3L1dHv1t0ty9VLDQq9rcvV1fK9rS3L1UwNCr2ty9XMqdbdLcvVTQ0K"
    "va3L1cvex6gty9VODQrV472turzW3S3V40ENCtXjva3E/rKoLdXjQg0K1eO9rc7C1t0t1eNDDQrV472tvM7Qyy3V"
    "40YNCtXjva26/tbdLdXjRQ0K1eO9rcnc0Mst1eNEDQrV472tvfC7qi3V40cNCtXjva3h6dbdLdXjSA0K1eO9rdbb"
    "yb0t1eNMDQrV472tzKjW3S3V40oNCtXjva3A9suuLdXjSw0KsLK71S3N7k8NCrijvagtw/ZPDQq9rc73LbjTTw0K"
    "yb22qy3Cs08NCrrTxM8t1KVPDQq6/rGxLbb1Tw0Kuv7Ezy3P5k8NCrnjtqst1MFPDQq5487317PX5dfU1s7H+C25"
    "8E8NCrqjxM8tx+1PDQrW2MfsLdPlQQ0Ky8S0qC20qE8NCrnz1t0tufNPDQrUxsTPLdTGTw0Kzvey2C2y2E8NCsnC"
    "zvctycJPDQq4ysvgLbjKTw0Kx+C6oy3H4E8NCsT+z8QtxP5PDQrQwr2uLdDCTw0K";

}  // namespace cheyu
