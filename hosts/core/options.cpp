/*
 * Turns the command line into an Options value, driven by one constant table whose rows either
 * point at a bool field or name a function that checks and stores a value. ParseOptions looks up
 * each argument in that table, refuses repeats, lets the row act, and then checks what depends on
 * several options together. The usage text walks the same table, so a new row shows up in parsing
 * and help alike. Key scripts are stored as text here and parsed once at the end, just to find
 * faults.
 */
#include "hosts/core/options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/core/key_script.h"
#include "hosts/core/message_item.h"
#include "hosts/outputs/snapshot.h"

namespace hosts {

// The two macros must be string literals, since they are joined to their neighbours at compile
// time.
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
  // The deleter closes the file on each return path below.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string content;
  // A regular file's size is known: the content is read into memory taken once.
  std::error_code ec;
  // The size is only a hint for the reservation. If it can't be had, or the file grows meanwhile,
  // the loop still reads and counts the bytes itself.
  if (std::filesystem::is_regular_file(path, ec)) {
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size <= limit) content.reserve(static_cast<std::size_t>(size));
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // Content never exceeds the limit, so this subtraction can't wrap. With 100 bytes of room
    // left, a chunk of 101 is refused before it is appended.
    if (n > limit - content.size()) {
      tooLarge = true;
      return std::nullopt;
    }
    content.append(buffer, n);
  }
  // A count of 0 from fread means either the end or an error; without this test a partly read file
  // would pass as whole.
  if (std::ferror(file.get())) return std::nullopt;
  return content;
}

// Whether the last part of `path` is a name followed by `extension`.
bool HasNameWithExtension(std::string_view path, std::string_view extension) {
  // The name must be longer than the extension, so "out/.csv" is refused while "out/a.csv" passes.
  // The comparison is case-sensitive: "a.CSV" fails.
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.size() > extension.size() && name.ends_with(extension);
}

}  // namespace

std::string KeyFileScript(std::string_view content) {
  // The file's final line end only closes its last line.
  if (content.ends_with("\r\n")) {
    // CR LF is tested first, as the LF branch alone would leave a stray CR behind. Just one line
    // end goes: "a\n\n" becomes "a\n", which still types one Enter.
    content.remove_suffix(2);
  } else if (content.ends_with('\n')) {
    content.remove_suffix(1);
  }
  constexpr std::string_view kEnter = "{Enter}";
  std::size_t lineEnds = 0;
  for (const char c : content) lineEnds += c == '\n' ? 1 : 0;
  std::string script;
  // An upper bound: each LF is replaced by seven characters, a net gain of six, and a CR LF gains
  // only five. "a\nb" reserves 3 + 6 = 9, the exact length of "a{Enter}b".
  script.reserve(content.size() + lineEnds * (kEnter.size() - 1));
  // The lines as they are, each line end (LF or CR LF) as {Enter}.
  for (std::size_t at = 0; at < content.size();) {
    // On the last line find gives npos, which min turns into the content's size.
    const std::size_t lf = std::min(content.find('\n', at), content.size());
    // A CR is dropped only when an LF follows it, so one at the very end of the content stays. The
    // test lf > at keeps an empty line from looking at the byte before it, which at the start
    // would be out of range.
    const std::size_t lineEnd =
        lf > at && lf < content.size() && content[lf - 1] == '\r' ? lf - 1 : lf;
    script.append(content.substr(at, lineEnd - at));
    // The last line has no line end left, so it must leave before the Enter is added.
    if (lf == content.size()) break;
    script.append(kEnter);
    at = lf + 1;
  }
  return script;
}

namespace {

// Syntax is not checked here; ParseOptions does that after its loop. The flag is needed because an
// empty script is also a given one.
bool TakeKeys(const std::string& script, Options& options, std::string& /*error*/) {
  options.keys = script;
  options.haveKeys = true;
  return true;
}

bool TakeKeysFile(const std::string& path, Options& options, std::string& error) {
  bool tooLarge = false;
  std::optional<std::string> content = ReadWholeFile(path, kMaxKeyScriptFileBytes, tooLarge);
  if (!content) {
    // The size in this text and in the table's help line is written by hand, so both must change
    // along with kMaxKeyScriptFileBytes.
    error = tooLarge ? "key script file " + MessageItem(path) + " is larger than 16 MiB"
                     : "cannot read key script file " + MessageItem(path);
    return false;
  }
  // Kept as it is: the parser reads its line ends as Enter.
  options.keys = std::move(*content);
  options.keysFromFile = true;
  options.haveKeys = true;
  return true;
}

// The path is stored before it is checked, as in the similar functions below, so after a refusal
// the options still hold the bad name and must not be used.
bool TakeFinalSnap(const std::string& path, Options& options, std::string& error) {
  options.finalSnap = path;
  if (IsSnapshotName(path)) return true;
  error = "--final-snap needs a file name ending in .png or .txt";
  return false;
}

bool TakeExport(const std::string& path, Options& options, std::string& error) {
  options.exportPath = path;
  if (HasNameWithExtension(path, ".csv")) return true;
  error = "--export needs a file name ending in .csv";
  return false;
}

bool TakeReport(const std::string& path, Options& options, std::string& error) {
  options.reportPath = path;
  if (HasNameWithExtension(path, ".html")) return true;
  error = "--report needs a file name ending in .html";
  return false;
}

// Any name will do here, whatever its extension; only an empty value is refused.
bool TakeRecord(const std::string& path, Options& options, std::string& error) {
  options.recordPath = path;
  if (!path.empty()) return true;
  error = "--record needs a file name";
  return false;
}

bool TakeCapture(const std::string& path, Options& options, std::string& error) {
  options.capturePath = path;
  if (HasNameWithExtension(path, ".gif")) return true;
  error = "--capture needs a file name ending in .gif";
  return false;
}

// Comparing the end pointer rejects trailing text: "2x" converts to 2 but stops at the x. A number
// too large for an int is reported through ec, and empty text fails there too.
bool TakeScale(const std::string& value, Options& options, std::string& error) {
  int n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 16) {
    error = "--scale needs a whole number from 1 to 16";
    return false;
  }
  options.scale = n;
  return true;
}

bool TakeAspect(const std::string& value, Options& options, std::string& error) {
  if (value != "4:3") {
    error = "--aspect takes 4:3";
    return false;
  }
  options.aspect43 = true;
  return true;
}

// In the order --help lists them.
constexpr OptionRow kOptionRows[] = {
    {.name = "--headless",
     .help = "no display; a virtual clock of 60 frames per second",
     .flag = &Options::headless},
    {.name = "--terminal",
     .help = "run in this terminal (chosen by itself when there is no display)",
     .flag = &Options::terminal},
    {.name = "--keys",
     .argument = "SCRIPT",
     .help = "type the keys of SCRIPT whenever the program asks for input",
     .group = "the key script",
     .take = TakeKeys},
    {.name = "--keys-file",
     .argument = "FILE",
     .help = "the same, with the script read from FILE (at most 16 MiB)",
     .group = "the key script",
     .take = TakeKeysFile},
    {.name = "--final-snap",
     .argument = "FILE",
     .help = "write a snapshot (.png or .txt) when the session ends",
     .take = TakeFinalSnap},
    {.name = "--export",
     .argument = "FILE.csv",
     .help = "the simulators: every run's samples (run,k,t,u,y) into FILE",
     .take = TakeExport},
    {.name = "--record",
     .argument = "FILE",
     .help = "write the keys of the session to FILE as a key script",
     .take = TakeRecord},
    {.name = "--capture",
     .argument = "FILE.gif",
     .help = "write the session as an animated GIF",
     .take = TakeCapture},
    {.name = "--report",
     .argument = "FILE.html",
     .help = "write the session as one HTML file: runs, chart, screens",
     .take = TakeReport},
    {.name = "--scale",
     .argument = "N",
     .help = "window zoom factor (default: the largest that fits)",
     .take = TakeScale},
    {.name = "--fullscreen",
     .help = "start in borderless fullscreen (Alt+Enter toggles)",
     .flag = &Options::fullscreen},
    {.name = "--aspect",
     .argument = "4:3",
     .help = "show every screen at 4:3, as the PC's monitor did",
     .take = TakeAspect},
    {.name = "--help", .alias = "-h", .help = "this text", .flag = &Options::help},
    {.name = "--version", .help = "the program's name and version", .flag = &Options::version},
};

// Spellings must match exactly, so "--scale=2" is unknown and the value has to be the next
// argument. Without the test for an empty alias, an empty argument would match the first row that
// has none. The pointer leads into the constant table and stays valid.
const OptionRow* FindOption(std::string_view arg) {
  for (const OptionRow& row : kOptionRows) {
    if (arg == row.name || (!row.alias.empty() && arg == row.alias)) return &row;
  }
  return nullptr;
}

// The refusal of `row` given a second time: of the row alone, or of its group, naming the
// group's options.
std::string GivenTwice(const OptionRow& row) {
  // Gives "give --scale only once" for a lone option, and "give the key script only once (--keys
  // or --keys-file)" for a grouped one.
  if (row.group.empty()) return "give " + std::string(row.name) + " only once";
  std::string names;
  for (const OptionRow& other : kOptionRows) {
    if (other.group == row.group) names += (names.empty() ? "" : " or ") + std::string(other.name);
  }
  return "give " + std::string(row.group) + " only once (" + names + ")";
}

}  // namespace

std::span<const OptionRow> HostOptions() {
  return kOptionRows;
}

std::string OptionSynopsis(const OptionRow& row) {
  std::string synopsis(row.name);
  if (!row.argument.empty()) synopsis.append(" ").append(row.argument);
  if (!row.alias.empty()) synopsis.append(", ").append(row.alias);
  return synopsis;
}

std::string UsageText(const std::string& program) {
  std::string text = "usage: " + program +
                     " [options]\n"
                     "Without options the program runs in a window.\n";
  for (const OptionRow& row : kOptionRows) {
    constexpr std::size_t kColumn = 20;  // where the options' help begins
    const std::string synopsis = OptionSynopsis(row);
    text += "  " + synopsis;
    // "--keys SCRIPT" has 13 characters and gets 7 spaces. A synopsis of 20 or more gets a single
    // space; subtracting there would wrap around to a huge count.
    text.append(synopsis.size() < kColumn ? kColumn - synopsis.size() : 1, ' ');
    text.append(row.help).append("\n");
  }
  text +=
      "Key script: plain characters are their codes; {Enter} {Esc} {Backspace} {Tab}\n"
      "{Ctrl-C} {{} and the extended keys {Up} {Down} {Left} {Right} {Home} {End} {PgUp}\n"
      "{PgDn} {Ins} {Del} {F1}..{F12}, also with Shift-, Ctrl- or Alt- before the name\n"
      "({Shift-F1} {Ctrl-Left} {Alt-e} {Shift-Tab}); {snap:FILE} writes a snapshot once the "
      "program has\n"
      "taken the keys before it and asks again; {shot:FILE} writes one at the next frame\n"
      "boundary; {frames:N} holds the items after it for N frames (at most 100000000\n"
      "frames in all). In a --keys-file every line end (LF or CR LF) but a final one\n"
      "types Enter, so the file can hold one answer per line.\n"
      "Keys in a window or terminal: Ctrl+Alt+S (in a window also PrintScreen) saves the\n"
      "screen as PROGRAM-NNN.png; Ctrl+Alt+C starts a capture into PROGRAM-NNN.gif and\n"
      "ends it. Every output is checked before the session starts and written whole;\n"
      "SIGTERM, SIGINT and SIGHUP finish the files and end with 128 + the signal's number.\n";
  return text;
}

// Starts from default options, discarding what the caller had set, and stops at the first fault,
// leaving the options partly filled.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  options = Options{};
  std::vector<std::string_view> given;  // the options (or their groups) seen so far
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const OptionRow* row = FindOption(arg);
    if (row == nullptr) {
      error = "unknown option " + MessageItem(arg) + " (see --help)";
      return false;
    }
    // An option given twice is refused before its value is looked at.
    const std::string_view once = row->group.empty() ? row->name : row->group;
    if (std::find(given.begin(), given.end(), once) != given.end()) {
      error = GivenTwice(*row);
      return false;
    }
    given.push_back(once);
    // A row without a flag must have a take function, as it is called below without a test.
    if (row->flag != nullptr) {
      options.*(row->flag) = true;
      continue;
    }
    if (i + 1 >= argc) {
      error = "option " + MessageItem(arg) + " needs a value";
      return false;
    }
    // The next argument is taken as the value whatever it looks like: "--keys --headless" types
    // the text "--headless" and sets no flag.
    if (!row->take(argv[++i], options, error)) return false;
  }
  // Checked after the loop, so that the order of the two options doesn't matter.
  if (options.headless && options.terminal) {
    error = "--headless and --terminal exclude each other";
    return false;
  }
  if (options.haveKeys) {
    // The parsed items are dropped on return and the options keep just the text. Parsing here
    // makes a faulty script fail as an option error, even when --help is given too.
    KeyScript items;
    if (!(options.keysFromFile ? ParseKeyFile(options.keys, items, error)
                               : ParseKeyScript(options.keys, items, error))) {
      return false;
    }
  }
  return true;
}

}  // namespace hosts
