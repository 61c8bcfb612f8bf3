#include "hosts/core/options.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/core/key_script.h"
#include "hosts/outputs/snapshot.h"

namespace hosts {

std::string UsageText(const std::string& program) {
  return "usage: " + program +
         " [options]\n"
         "Without options the program runs in a window.\n"
         "  --headless          no display; a virtual clock of 60 frames per second\n"
         "  --terminal          run in this terminal (chosen by itself when there is no display)\n"
         "  --keys SCRIPT       type the keys of SCRIPT whenever the program asks for input\n"
         "  --keys-file FILE    the same, with the script read from FILE (at most 16 MiB)\n"
         "  --final-snap FILE   write a snapshot (.png or .txt) when the session ends\n"
         "  --export FILE.csv   the simulators: every run's samples (run,k,t,u,y) into FILE\n"
         "  --record FILE       write the keys of the session to FILE as a key script\n"
         "  --capture FILE.gif  write the session as an animated GIF\n"
         "  --scale N           window zoom factor (default: the largest that fits)\n"
         "  --fullscreen        start in borderless fullscreen (Alt+Enter toggles)\n"
         "  --aspect 4:3        show every screen at 4:3, as the PC's monitor did\n"
         "  --help              this text\n"
         "  --version           the program's name and version\n"
         "Key script: plain characters are their codes; {Enter} {Esc} {Backspace} {Tab}\n"
         "{Ctrl-C} {{} and the extended keys {Up} {Down} {Left} {Right} {Home} {End} {PgUp}\n"
         "{PgDn} {Ins} {Del} {F1}..{F12}, also with Shift-, Ctrl- or Alt- before the name\n"
         "({Shift-F1} {Ctrl-Left} {Alt-e} {Shift-Tab}); {snap:FILE} writes a snapshot once the "
         "program has\n"
         "taken the keys before it and asks again; {shot:FILE} writes one at the next frame\n"
         "boundary; {frames:N} holds the items after it for N frames (at most 100000000\n"
         "frames in all). In a --keys-file every line end (LF or CR LF) but a final one\n"
         "types Enter, so the file can hold one answer per line.\n";
}

std::string VersionText(const std::string& program) {
  return program + " (" PC_PACKAGE_NAME ") " PC_VERSION "\n";
}

namespace {

// The whole content of the file at `path`, at most `limit` bytes; nothing when it cannot be
// opened or read (a folder, for one), and `tooLarge` set when it holds more. Reading stops
// past the limit, so an endless source (/dev/zero, a pipe) ends too.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit,
                                         bool& tooLarge) {
  tooLarge = false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string content;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    if (n > limit - content.size()) {
      tooLarge = true;
      return std::nullopt;
    }
    content.append(buffer, n);
  }
  if (std::ferror(file.get())) return std::nullopt;
  return content;
}

// Whether the last part of `path` is a name followed by `extension`.
bool HasNameWithExtension(std::string_view path, std::string_view extension) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.size() > extension.size() && name.ends_with(extension);
}

}  // namespace

std::string KeyFileScript(std::string_view content) {
  // The file's final line end only closes its last line.
  if (content.ends_with("\r\n")) {
    content.remove_suffix(2);
  } else if (content.ends_with('\n')) {
    content.remove_suffix(1);
  }
  std::string script;
  script.reserve(content.size());
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\n') {
      script += "{Enter}";
    } else if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') {
      script += "{Enter}";
      ++i;
    } else {
      script += content[i];
    }
  }
  return script;
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  options = Options{};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = "option " + std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    // A flag given twice is refused like a valued option given twice.
    auto flag = [&](bool& out) {
      if (out) {
        error = "give " + std::string(arg == "-h" ? "--help" : arg) + " only once";
        return false;
      }
      out = true;
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      if (!flag(options.help)) return false;
    } else if (arg == "--version") {
      if (!flag(options.version)) return false;
    } else if (arg == "--headless") {
      if (!flag(options.headless)) return false;
    } else if (arg == "--terminal") {
      if (!flag(options.terminal)) return false;
    } else if (arg == "--fullscreen") {
      if (!flag(options.fullscreen)) return false;
    } else if (arg == "--keys" || arg == "--keys-file") {
      if (options.haveKeys) {
        error = "give the key script only once (--keys or --keys-file)";
        return false;
      }
      std::string v;
      if (!value(v)) return false;
      if (arg == "--keys-file") {
        bool tooLarge = false;
        std::optional<std::string> content = ReadWholeFile(v, kMaxKeyScriptFileBytes, tooLarge);
        if (!content) {
          error = tooLarge ? "key script file " + v + " is larger than 16 MiB"
                           : "cannot read key script file " + v;
          return false;
        }
        v = KeyFileScript(*content);
      }
      options.keys = v;
      options.haveKeys = true;
    } else if (arg == "--final-snap") {
      if (!options.finalSnap.empty()) {
        error = "give --final-snap only once";
        return false;
      }
      if (!value(options.finalSnap)) return false;
      if (!IsSnapshotName(options.finalSnap)) {
        error = "--final-snap needs a file name ending in .png or .txt";
        return false;
      }
    } else if (arg == "--export") {
      if (!options.exportPath.empty()) {
        error = "give --export only once";
        return false;
      }
      if (!value(options.exportPath)) return false;
      if (!HasNameWithExtension(options.exportPath, ".csv")) {
        error = "--export needs a file name ending in .csv";
        return false;
      }
    } else if (arg == "--record") {
      if (!options.recordPath.empty()) {
        error = "give --record only once";
        return false;
      }
      if (!value(options.recordPath)) return false;
      if (options.recordPath.empty()) {
        error = "--record needs a file name";
        return false;
      }
    } else if (arg == "--capture") {
      if (!options.capturePath.empty()) {
        error = "give --capture only once";
        return false;
      }
      if (!value(options.capturePath)) return false;
      if (!HasNameWithExtension(options.capturePath, ".gif")) {
        error = "--capture needs a file name ending in .gif";
        return false;
      }
    } else if (arg == "--scale") {
      if (options.scale != 0) {
        error = "give --scale only once";
        return false;
      }
      std::string v;
      if (!value(v)) return false;
      int n = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > 16) {
        error = "--scale needs a whole number from 1 to 16";
        return false;
      }
      options.scale = n;
    } else if (arg == "--aspect") {
      if (options.aspect43) {
        error = "give --aspect only once";
        return false;
      }
      std::string v;
      if (!value(v)) return false;
      if (v != "4:3") {
        error = "--aspect takes 4:3";
        return false;
      }
      options.aspect43 = true;
    } else {
      error = "unknown option " + std::string(arg) + " (see --help)";
      return false;
    }
  }
  if (options.headless && options.terminal) {
    error = "--headless and --terminal exclude each other";
    return false;
  }
  if (options.haveKeys) {
    KeyScript items;
    if (!ParseKeyScript(options.keys, items, error)) return false;
  }
  return true;
}

}  // namespace hosts
