// The programs' side of the window: opens the window module beside the running program and
// asks it for the display. The module resolves the session and screen code it uses from the
// program itself (the programs export their symbols), so a termination thrown in the window
// unwinds to the entry point as it does from any other display.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "hosts/core/display.h"
#include "hosts/core/displays.h"
#include "hosts/core/message_item.h"
#include "hosts/window/window_module.h"

namespace hosts {

namespace {

// The module's file: PC_WINDOW_MODULE is its path relative to the folder of the program, the
// same in the build tree (bin/ and lib/pcloops/modules/) as installed (/usr/bin and
// /usr/lib/pcloops/modules/). Only an absolute path will do: dlopen would take a relative one
// from the current folder, where anybody may have put a library of that name. Without the
// program's own absolute location (no /proc, or a path too long for it) there is no path, and
// `why` says so.
std::string WindowModulePath(std::string& why) {
  std::string exe(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", exe.data(), exe.size());
  if (length < 0) {
    why =
        std::string("the program's own folder is unknown: /proc/self/exe: ") + std::strerror(errno);
    return {};
  }
  if (static_cast<std::size_t>(length) >= exe.size() || length == 0 || exe[0] != '/') {
    why = "the program's own folder is unknown: /proc/self/exe gives no absolute path under " +
          std::to_string(exe.size()) + " bytes";
    return {};
  }
  exe.resize(static_cast<std::size_t>(length));
  return exe.substr(0, exe.rfind('/') + 1) + PC_WINDOW_MODULE;
}

// The loader's own messages name the module's path, at most some 4096 bytes: quoted, not cut.
constexpr std::size_t kWholeMessage = std::string::npos;

}  // namespace

std::unique_ptr<Display> MakeWindowDisplay(const Options& options, const char* name,
                                           std::string& error) {
  // Loaded once and never unloaded: the display's code and SDL's own state live in it until the
  // process ends. RTLD_NOW finds a missing library or symbol here, not in the middle of a run.
  std::string why;
  const std::string path = WindowModulePath(why);
  if (path.empty()) {
    error = "cannot load the window (" + why + "); run with --headless";
    return nullptr;
  }
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    error = "cannot load the window (" + MessageItem(dlerror(), kWholeMessage) +
            "); run with --headless";
    return nullptr;
  }
  const auto factory = reinterpret_cast<WindowFactory>(dlsym(module, kWindowFactorySymbol));
  if (!factory) {
    error = "cannot load the window (" + MessageItem(dlerror(), kWholeMessage) +
            "); run with --headless";
    return nullptr;
  }
  return std::unique_ptr<Display>(factory(options, name, error));
}

}  // namespace hosts
