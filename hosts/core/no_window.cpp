// Stand-ins for builds without a window or terminal front end.
#include "hosts/core/display.h"
#include "hosts/core/displays.h"

namespace hosts {

#ifndef PC_HAVE_WINDOW
std::unique_ptr<Display> MakeWindowDisplay(const Options&, const char*, std::string& error) {
  error = "this build has no window; run with --headless (see --help)";
  return nullptr;
}
#endif

#ifndef PC_HAVE_TERMINAL
std::unique_ptr<Display> MakeTerminalDisplay(const Options&, const char*, std::string& error) {
  error = "this build has no terminal front end; run with --headless (see --help)";
  return nullptr;
}
#endif

}  // namespace hosts
