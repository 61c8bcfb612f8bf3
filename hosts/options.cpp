/*
 * Reads the command line from left to right into an Options and supplies the usage text. An option
 * with a value takes the next argument through one shared lambda, while checks that concern
 * several options wait until the loop has ended, so the order of the options does not matter to
 * them. A key script is parsed here only to refuse a malformed one early; its text is what the
 * caller gets.
 */
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "hosts/front_end.h"
#include "hosts/key_script.h"

namespace hosts {

std::string UsageText(const std::string& program) {
  return "usage: " + program +
         " [options]\n"
         "Without options the program runs in a window.\n"
         "  --headless          no display; a virtual clock of 60 frames per second\n"
         "  --terminal          run in this terminal (chosen by itself when there is no display)\n"
         "  --keys SCRIPT       type the keys of SCRIPT whenever the program asks for input\n"
         "  --keys-file FILE    the same, with the script read from FILE\n"
         "  --final-snap FILE   write a snapshot (.png or .txt) when the session ends\n"
         "  --scale N           window zoom factor (default: the largest that fits)\n"
         "  --fullscreen        start in borderless fullscreen (Alt+Enter toggles)\n"
         "  --help              this text\n"
         "Key script: plain characters are their codes; {Enter} {Esc} {Backspace} {Tab}\n"
         "{Ctrl-C} {{} and the extended keys {Up} {Down} {Left} {Right} {Home} {End} {PgUp}\n"
         "{PgDn} {Ins} {Del} {F1}..{F12}; {snap:FILE} writes a snapshot once the program has\n"
         "taken the keys before it and asks again; {frames:N} holds the keys after it for N\n"
         "frames.\n";
}

namespace {
// The size test comes first because substr would throw on a start beyond the end. It also demands
// a name before the extension: "a.png" passes, ".png" alone does not.
bool IsSnapName(std::string_view s) {
  return s.size() > 4 && (s.substr(s.size() - 4) == ".png" || s.substr(s.size() - 4) == ".txt");
}
}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  options = Options{};
  bool haveKeysFile = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Moves i past the value so that the loop does not read it as an option. The value is taken
    // whatever it looks like: "--keys --headless" makes "--headless" the script.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = "option " + std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    // Parsing goes on after this, so a bad option further along still makes the call fail.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--terminal") {
      options.terminal = true;
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--keys" || arg == "--keys-file") {
      // Both options set the same flag, so giving either one twice is refused too.
      if (options.haveKeys) {
        error = "give the key script only once (--keys or --keys-file)";
        return false;
      }
      std::string v;
      if (!value(v)) return false;
      if (arg == "--keys-file") {
        // Binary mode leaves the bytes unchanged, so offsets in script errors count the file's own
        // bytes.
        std::ifstream in(v, std::ios::binary);
        if (!in) {
          error = "cannot read key script file " + v;
          return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        v = text.str();
        // A trailing line end of the file is not part of the script.
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
        haveKeysFile = true;
      }
      options.keys = v;
      options.haveKeys = true;
    } else if (arg == "--final-snap") {
      if (!value(options.finalSnap)) return false;
      if (!IsSnapName(options.finalSnap)) {
        error = "--final-snap needs a file name ending in .png or .txt";
        return false;
      }
    } else if (arg == "--scale") {
      std::string v;
      if (!value(v)) return false;
      int n = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // 0 is refused because in Options it means a scale chosen to fit the desktop; "2x" fails on
      // `end`.
      if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > 16) {
        error = "--scale needs a whole number from 1 to 16";
        return false;
      }
      options.scale = n;
    } else {
      error = "unknown option " + std::string(arg) + " (see --help)";
      return false;
    }
  }
  (void)haveKeysFile;
  if (options.headless && options.terminal) {
    error = "--headless and --terminal exclude each other";
    return false;
  }
  // Tests the flag, not the text, since an empty script also counts as given.
  if (options.haveKeys) {
    std::vector<ScriptItem> items;
    if (!ParseKeyScript(options.keys, items, error)) return false;
  }
  return true;
}

}  // namespace hosts
