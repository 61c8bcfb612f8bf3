// The export of a build that writes files: the CSV file.
#include "hosts/outputs/run_export.h"

namespace hosts {

std::unique_ptr<RunExport> OpenRunExport(const std::string& path, std::string& error) {
  auto csv = std::make_unique<CsvExport>();
  if (!csv->Open(path, error)) return nullptr;
  return csv;
}

}  // namespace hosts
