// What the entry point (entry.cpp) does differently in a native build (native_entry.cpp) and in
// the browser's (hosts/web/web_entry.cpp).
#pragma once

namespace hosts {

class Session;
struct Options;

// Whether the program was started from a terminal (standard input and output are one).
bool StartedFromTerminal();
// Whether the key script's snapshots ({snap:}, {shot:}) are files (the page keeps them itself).
bool ScriptSnapshotsAreFiles();
// The keys that the build keeps of a session besides --record: the page records every
// session in memory for its "Save keys" button.
void KeepSessionKeys(Session& session, const Options& options);

}  // namespace hosts
