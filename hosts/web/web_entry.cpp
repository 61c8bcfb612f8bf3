// The entry point's parts of the browser build (hosts/core/entry_variant.h).
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <memory>
#include <string>

#include "hosts/core/entry_variant.h"
#include "hosts/core/options.h"
#include "hosts/core/session.h"
#include "hosts/outputs/key_recorder.h"

namespace hosts {

namespace {

// The page keeps the script of the keys typed so far.
EM_JS(void, JsRecordKeys, (const char* piece), { Module.pc.recordKeys(UTF8ToString(piece)); });

}  // namespace

bool StartedFromTerminal() {
  return false;  // the page's standard streams are no terminal the program could draw on
}

bool ScriptSnapshotsAreFiles() {
  return false;
}

void KeepSessionKeys(Session& session, const Options& options) {
  // The web page records every session in memory; its "Save keys" button saves the script.
  if (!options.recordPath.empty()) return;
  auto recorder = std::make_unique<KeyRecorder>();
  std::string ignored;
  recorder->Open("", ignored);  // in memory: cannot fail
  recorder->OnAppend([](const std::string& piece) { JsRecordKeys(piece.c_str()); });
  session.Record(std::move(recorder));
}

}  // namespace hosts

#endif  // __EMSCRIPTEN__
