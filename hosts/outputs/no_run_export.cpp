// The report of a build that writes no files (the browser's: the page has no file to give; its
// export is the page's, hosts/web/web_entry.cpp).
#include "hosts/outputs/report.h"

namespace hosts {

std::unique_ptr<SessionReport> OpenSessionReport(const std::string&, const std::string&,
                                                 const std::string&, bool, std::string& error) {
  error = "this build writes no report files";
  return nullptr;
}

}  // namespace hosts
