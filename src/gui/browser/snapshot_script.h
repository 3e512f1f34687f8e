#pragma once
// The script injected into every frame of the shown page (source: snapshot_script.js).

namespace cheyu {

extern const char* const kSnapshotScript;

}  // namespace cheyu
