// The simulators' runs written to a CSV file (--export): every run with its settings and every
// sample's values exactly as computed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/outputs/checked_file.h"
#include "pc/run_log.h"

namespace hosts {

// The shortest decimal that reads back as exactly `value` ("0.1", "1", "-2.5e-07").
std::string ExactDecimal(double value);

// "# run 3: relay_loop T=0.1 TimeRange=20 AmpFactor=1 excitation=step XOn=0.2 ...", the values
// exact; a value the loop cannot give followed by the one in effect ("Tt=1 TtInEffect=0.1").
std::string RunComment(int run, const std::string& program, const pc::RunSettings& settings);

// The export of --export as the session sees it. The errors are "NAME: reason"; after the
// first failure nothing more is written.
class RunExport {
 public:
  virtual ~RunExport() = default;
  virtual bool BeginRun(const std::string& program, const pc::RunSettings& run,
                        std::string& error) = 0;
  virtual bool Row(std::int64_t k, double t, double u, double y, std::string& error) = 0;
  // Finishes the file with the rows so far, whole; false with `error` set when that fails (a
  // failure that an earlier call reported is not reported again).
  virtual bool Close(std::string& error) = 0;
};

// The export into `path` (a CsvExport), or null with `error` set when it cannot be written,
// also in a build that writes no export files.
std::unique_ptr<RunExport> OpenRunExport(const std::string& path, std::string& error);

// The CSV file of --export: the header "run,k,t,u,y", then for every run its comment line and
// one row per sample, the values in their shortest exact decimal form. Written under a
// temporary name until Close(), which renames it to its name.
class CsvExport final : public RunExport {
 public:
  // Starts the file for `path` and writes the header. False with `error` set when it cannot.
  bool Open(const std::string& path, std::string& error);
  bool BeginRun(const std::string& program, const pc::RunSettings& run,
                std::string& error) override;
  bool Row(std::int64_t k, double t, double u, double y, std::string& error) override;
  bool Close(std::string& error) override;
  bool IsOpen() const { return file_ != nullptr; }

 private:
  bool Write(const char* data, std::size_t size, std::string& error);

  std::string path_;
  std::unique_ptr<CheckedFile> file_;
  int run_ = 0;
  std::string runField_;   // "3," for the rows of run 3
  bool reported_ = false;  // a failure has been reported
};

}  // namespace hosts
