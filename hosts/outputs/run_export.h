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

// The CSV file of --export: the header "run,k,t,u,y", then for every run its comment line and
// one row per sample, the values in their shortest exact decimal form.
class CsvExport {
 public:
  // Creates (or truncates) `path` and writes the header. False with `error` set when it cannot.
  bool Open(const std::string& path, std::string& error);
  // The errors are "NAME: reason"; after the first failure nothing more is written.
  bool BeginRun(const std::string& program, const pc::RunSettings& run, std::string& error);
  bool Row(std::int64_t k, double t, double u, double y, std::string& error);
  // Writes what is buffered and closes the file; false with `error` set when that fails (a
  // failure that an earlier call reported is not reported again).
  bool Close(std::string& error);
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
