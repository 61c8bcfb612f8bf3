// The export and the report of a build that writes no files (the browser's: the page has no
// file to give).
#include "hosts/outputs/report.h"
#include "hosts/outputs/run_export.h"

namespace hosts {

std::unique_ptr<RunExport> OpenRunExport(const std::string&, std::string& error) {
  error = "this build writes no export files";
  return nullptr;
}

std::unique_ptr<SessionReport> OpenSessionReport(const std::string&, const std::string&,
                                                 const std::string&, bool, std::string& error) {
  error = "this build writes no report files";
  return nullptr;
}

}  // namespace hosts
