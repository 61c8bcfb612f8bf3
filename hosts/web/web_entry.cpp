// The entry point's parts of the browser build (hosts/core/entry_variant.h).
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "hosts/core/entry_variant.h"
#include "hosts/core/options.h"
#include "hosts/core/session.h"
#include "hosts/outputs/key_recorder.h"
#include "hosts/outputs/run_export.h"
#include "hosts/web/web_files.h"

namespace hosts {

namespace {

// The page keeps the script of the keys typed so far.
EM_JS(void, JsRecordKeys, (const char* piece), { Module.pc.recordKeys(UTF8ToString(piece)); });

// A file of the run, for the page to save: `size` bytes at `data`.
EM_JS(void, JsFileWritten, (const char* path, const char* data, int size),
      { Module.pc.fileWritten(UTF8ToString(path), HEAPU8.slice(data, data + size).buffer); });

// The export of the page's "Save run data": the CSV file in the worker's memory, handed to the
// page once it is whole.
class PageExport final : public RunExport {
 public:
  bool Open(const std::string& path, std::string& error) {
    path_ = path;
    return csv_.Open(path, error);
  }
  bool BeginRun(const std::string& program, const pc::RunSettings& run,
                std::string& error) override {
    return csv_.BeginRun(program, run, error);
  }
  bool Row(std::int64_t k, double t, double u, double y, std::string& error) override {
    return csv_.Row(k, t, u, y, error);
  }
  bool Close(std::string& error) override {
    if (!csv_.IsOpen()) return true;
    if (!csv_.Close(error)) return false;
    web::HandFileToPage(path_);
    return true;
  }

 private:
  CsvExport csv_;
  std::string path_;
};

}  // namespace

void web::HandFileToPage(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
      bytes.append(buffer, n);
    }
    std::fclose(f);
  }
  JsFileWritten(path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

std::unique_ptr<RunExport> OpenRunExport(const std::string& path, std::string& error) {
  auto csv = std::make_unique<PageExport>();
  if (!csv->Open(path, error)) return nullptr;
  return csv;
}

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
