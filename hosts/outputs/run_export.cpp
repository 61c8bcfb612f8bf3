#include "hosts/outputs/run_export.h"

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

std::string RunComment(int run, const std::string& program, const pc::RunSettings& settings) {
  std::string line = "# run " + std::to_string(run) + ": " + program + " T=";
  AppendExact(line, settings.sampleTime);
  line += " TimeRange=";
  AppendExact(line, settings.timeRange);
  line += " AmpFactor=";
  AppendExact(line, settings.ampFactor);
  line += " excitation=" + settings.excitation;
  for (const pc::ModelParameter& p : settings.parameters) {
    line += " " + p.name + "=";
    AppendExact(line, p.value);
    if (p.inEffect) {
      line += " " + p.name + "InEffect=";
      AppendExact(line, *p.inEffect);
    }
  }
  return line;
}

bool CsvExport::Open(const std::string& path, std::string& error) {
  path_ = path;
  run_ = 0;
  reported_ = false;
  file_ = std::make_unique<CheckedFile>(path);
  static const char kHeader[] = "run,k,t,u,y\n";
  if (Write(kHeader, sizeof kHeader - 1, error)) return true;
  file_.reset();
  return false;
}

bool CsvExport::Write(const char* data, std::size_t size, std::string& error) {
  if (file_->Write(data, size)) return true;
  // The reason, as the file gives it at its close.
  std::string reason;
  file_->Close(reason);
  error = reason;
  reported_ = true;
  return false;
}

bool CsvExport::BeginRun(const std::string& program, const pc::RunSettings& run,
                         std::string& error) {
  ++run_;
  runField_ = std::to_string(run_) + ",";
  const std::string line = RunComment(run_, program, run) + "\n";
  return Write(line.data(), line.size(), error);
}

bool CsvExport::Row(std::int64_t k, double t, double u, double y, std::string& error) {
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
  std::string reason;
  const bool ok = file_->Close(reason);
  file_.reset();
  if (ok || reported_) return true;
  error = reason;
  return false;
}

}  // namespace hosts
