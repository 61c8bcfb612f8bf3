// The session as one self-contained HTML file (--report): the program and its version, every
// run's parameters, the pictures taken on the way and the final screen, and for the simulators
// an interactive chart of every run with the samples embedded (the same bytes as --export, and
// downloadable as such from the report). Nothing in it needs the network: the chart's code
// (dygraphs and the project's run chart) is inside the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/outputs/checked_file.h"
#include "hosts/outputs/run_export.h"
#include "pc/machine.h"
#include "pc/run_log.h"

namespace hosts {

// What the session gives its report: the runs (as an export takes them), the snapshots, and at
// the end the final screen.
class SessionReport : public RunExport {
 public:
  // The snapshot just written as `path` (its bytes: a PNG picture or the text screen).
  virtual void AddSnapshot(const std::string& path) = 0;
  // The screen at the end: the final snapshot `finalSnap` when one was written (its bytes), or
  // the screen rendered now.
  virtual void AddFinalScreen(const pc::Machine& machine, const std::string& finalSnap) = 0;
};

// The report into `path` (a RunReport), or null with `error` set when it cannot be written,
// also in a build that writes no report files.
std::unique_ptr<SessionReport> OpenSessionReport(const std::string& path,
                                                 const std::string& program,
                                                 const std::string& version, bool withRuns,
                                                 std::string& error);

class RunReport final : public SessionReport {
 public:
  RunReport();
  // Removes what an unfinished report left behind.
  ~RunReport() override;
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;

  // Starts the report that Close() writes as `path`: the samples gather in a file beside it
  // until then, so a long run needs no memory for them. `program` and `version` head the
  // report; `withRuns` gives it the runs' table and chart (the simulators). False with `error`
  // = "NAME: reason" when the folder cannot take it.
  bool Open(const std::string& path, const std::string& program, const std::string& version,
            bool withRuns, std::string& error);
  bool IsOpen() const { return open_; }

  // The errors are "NAME: reason"; after the first failure nothing more is written.
  bool BeginRun(const std::string& program, const pc::RunSettings& run,
                std::string& error) override;
  bool Row(std::int64_t k, double t, double u, double y, std::string& error) override;

  // A picture of the screen (PNG bytes) or the text screen (UTF-8), captioned with `caption`.
  void AddPicture(const std::string& caption, std::string png);
  void AddText(const std::string& caption, std::string text);

  void AddSnapshot(const std::string& path) override;
  void AddFinalScreen(const pc::Machine& machine, const std::string& finalSnap) override;

  // Writes the report under its name (through a temporary file renamed into place). False with
  // `error` set when that fails; the file named is then left as it was.
  bool Close(std::string& error) override;

 private:
  struct Picture {
    std::string caption;
    std::string data;  // PNG bytes, or the text
    bool text = false;
  };
  void Discard();
  bool WriteHtml(CheckedFile& out);

  std::string path_;
  std::string program_;
  std::string version_;
  bool withRuns_ = false;
  bool open_ = false;
  std::string dataPath_;  // the samples so far, as the export writes them
  CsvExport data_;
  int runs_ = 0;  // the runs begun
  std::vector<Picture> pictures_;
};

// Base64 (RFC 4648, with padding) of `bytes`, as a data: URL carries a picture.
std::string Base64(const std::string& bytes);

}  // namespace hosts
