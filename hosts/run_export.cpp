/*
 * Writes simulation runs to a CSV file as they are computed, with numbers in the shortest form
 * that reads back as the same double. Open comes first and writes the header; BeginRun then adds a
 * comment line and sets the run number that the following Row calls put in front of their samples.
 * All output passes through Write, and the first failure sets a flag that blocks further output
 * until the next Open. Close reports what only shows up when the buffer is emptied.
 */
#include "hosts/run_export.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace hosts {

namespace {

// Appends the shortest exact decimal of `value`.
void AppendExact(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

char* PutExact(char* at, char* end, double value) {
  return std::to_chars(at, end, value).ptr;
}

}  // namespace

std::string ExactDecimal(double value) {
  std::string out;
  AppendExact(out, value);
  return out;
}

std::string RunComment(int run, const std::string& program, const platform::RunSettings& settings) {
  std::string line = "# run " + std::to_string(run) + ": " + program + " T=";
  AppendExact(line, settings.sampleTime);
  line += " TimeRange=";
  AppendExact(line, settings.timeRange);
  line += " AmpFactor=";
  AppendExact(line, settings.ampFactor);
  line += " excitation=" + settings.excitation;
  for (const platform::ModelParameter& p : settings.parameters) {
    line += " " + p.name + "=";
    AppendExact(line, p.value);
  }
  return line;
}

CsvExport::~CsvExport() {
  if (file_) std::fclose(file_);
}

// Falls back to EIO when errno was left at 0, so the message still carries a reason.
bool CsvExport::Fail(int errorNumber, std::string& error) {
  failed_ = true;
  error = "cannot write " + path_ + ": " + std::strerror(errorNumber != 0 ? errorNumber : EIO);
  return false;
}

bool CsvExport::Open(const std::string& path, std::string& error) {
  if (file_) std::fclose(file_);
  path_ = path;
  run_ = 0;
  failed_ = false;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return Fail(errno, error);
  // Long runs write many rows: a large buffer keeps the cost per row to the formatting.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  static const char kHeader[] = "run,k,t,u,y\n";
  return Write(kHeader, sizeof kHeader - 1, error);
}

bool CsvExport::Write(const char* data, std::size_t size, std::string& error) {
  if (failed_ || !file_) return Fail(EIO, error);
  if (std::fwrite(data, 1, size, file_) != size) return Fail(errno, error);
  return true;
}

bool CsvExport::BeginRun(const std::string& program, const platform::RunSettings& run,
                         std::string& error) {
  ++run_;
  runField_ = std::to_string(run_) + ",";
  const std::string line = RunComment(run_, program, run) + "\n";
  return Write(line.data(), line.size(), error);
}

bool CsvExport::Row(std::int64_t k, double t, double u, double y, std::string& error) {
  // The longest row fits: 11 characters of run number and comma, 20 for k, 24 for each double and
  // 4 separators make 107.
  char row[128];
  char* const end = row + sizeof row;
  char* at = row;
  std::memcpy(at, runField_.data(), runField_.size());
  at += runField_.size();
  at = std::to_chars(at, end, k).ptr;
  *at++ = ',';
  at = PutExact(at, end, t);
  *at++ = ',';
  at = PutExact(at, end, u);
  *at++ = ',';
  at = PutExact(at, end, y);
  *at++ = '\n';
  return Write(row, static_cast<std::size_t>(at - row), error);
}

bool CsvExport::Close(std::string& error) {
  if (!file_) return true;
  // A write that failed before has been reported then.
  bool ok = true;
  // With a 64 KB buffer a full disk may go unnoticed by fwrite, so the flush is checked here while
  // errno still tells why.
  if (!failed_ && std::fflush(file_) != 0) ok = Fail(errno, error);
  // fclose stands first in the condition so that it runs even after a failure; its own error
  // counts only if none came before.
  if (std::fclose(file_) != 0 && ok && !failed_) ok = Fail(errno, error);
  file_ = nullptr;
  return ok;
}

}  // namespace hosts
