/*
 * Writes a session's report as one HTML page with its pictures and run data inside. During the
 * session, runs go through data_ into a hidden file beside the report, and pictures collect in
 * memory. Closing ends the data file first, then writes the page with the samples copied in, and
 * last deletes the data file. The report's own path is not opened before that, so a report dropped
 * without closing writes no page.
 */
#include "hosts/outputs/report.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "hosts/outputs/snapshot.h"

namespace hosts {

namespace report_assets {
// Built in from Debian's libjs-dygraphs and web/run_chart.js (embed_text.cmake).
// Each a text in pieces, ended by a null pointer.
extern const char* const kDygraphJs[];
extern const char* const kDygraphCss[];
extern const char* const kRunChartJs[];
}  // namespace report_assets

namespace {

// A new empty file beside `path` (the same folder, so that a rename moves it into place),
// named after it; its name in `temp`. -1 with errno set when none can be made.
int TempBeside(const std::string& path, const char* what, std::string& temp) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // For "out/a.html" and "data" this is "out/.a.html.data-XXXXXX"; mkstemp replaces the X's in
  // `temp` itself, so the caller gets the real name.
  temp = folder + "." + name + "." + what + "-XXXXXX";
  return mkstemp(temp.data());
}

std::string Joined(const char* const* pieces) {
  std::string text;
  for (; *pieces != nullptr; ++pieces) text += *pieces;
  return text;
}

std::string Reason(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// Quotes are replaced too, so the result fits a quoted attribute as well as an element's text.
// Each input character is read once, so the & of an added entity is not escaped again.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Text for inside a <script> element: only "</script" ends it early, in any case of letters;
// "<\/script" means the same in the script's strings and patterns.
std::string ScriptText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // The bound leaves room for all eight characters of "</script". The backslash goes in after
    // the <, and the next turn adds the slash.
    if (text[i] == '<' && i + 7 < text.size() && text[i + 1] == '/' &&
        strncasecmp(text.data() + i + 2, "script", 6) == 0) {
      out += '\\';
    }
  }
  return out;
}

// The size a screen's picture is shown at: its own, with the 200-line screen's rows doubled as
// on the PC's monitor (read from the PNG's header); nothing for what is no PNG.
std::string ShownSize(const std::string& png) {
  // In a PNG the IHDR type stands at byte 12, the width at 16 and the height at 20, each four
  // bytes long, so 24 bytes hold all that is read here.
  if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0) return {};
  auto word = [&png](std::size_t at) {
    return static_cast<unsigned char>(png[at]) << 24 |
           static_cast<unsigned char>(png[at + 1]) << 16 |
           static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
  };
  const unsigned width = word(16), height = word(20);
  // A 320 by 200 picture gets height 400; a 640 by 350 one keeps 350.
  const unsigned shown = height <= 200 ? 2 * height : height;
  return " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(shown) + "\"";
}

constexpr const char* kStyle = R"(
body { font: 15px/1.45 system-ui, sans-serif; margin: 1.5em auto; max-width: 70em; padding: 0 1em;
       color: #1d1d1d; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
.about { color: #555; margin-top: 0; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
td, th { border: 1px solid #bbb; padding: 0.2em 0.6em; text-align: left; }
.pc-run-plot { width: 100%; height: 26em; }
.pc-run-legend { padding-left: 1.5em; }
.pc-run-readout { min-height: 1.5em; font-variant-numeric: tabular-nums; }
figure { display: inline-block; margin: 0 1.5em 1.5em 0; vertical-align: top; }
figure img { image-rendering: pixelated; border: 1px solid #888; max-width: 100%; height: auto; }
figure pre { background: #000; color: #aaa; padding: 0.5em; margin: 0; font-size: 12px; }
figcaption { color: #555; font-size: 0.9em; }
)";

}  // namespace

RunReport::RunReport() = default;

RunReport::~RunReport() {
  Discard();
}

// A non-empty dataPath_ means that the hidden file is this object's to delete; clearing it lets
// the destructor follow Close without unlinking again. Close has already closed data_ when it
// comes here, so data_ must bear being closed twice.
void RunReport::Discard() {
  if (!dataPath_.empty()) {
    std::string ignored;
    data_.Close(ignored);
    unlink(dataPath_.c_str());
    dataPath_.clear();
  }
  open_ = false;
}

bool RunReport::Open(const std::string& path, const std::string& program,
                     const std::string& version, bool withRuns, std::string& error) {
  path_ = path;
  program_ = program;
  version_ = version;
  withRuns_ = withRuns;
  const int fd = TempBeside(path, "data", dataPath_);
  if (fd < 0) {
    error = Reason(path, errno);
    // After a failure dataPath_ still holds the tried name; left there, it would make Discard
    // unlink a file that was not made here.
    dataPath_.clear();
    return false;
  }
  // Only the name is needed, now taken by an empty file; data_ opens it by that name.
  close(fd);
  if (!data_.Open(dataPath_, error)) {
    // Keeps the reason but names the report instead of the hidden file. The message must hold a
    // colon, as substr throws when find gives npos; BeginRun, Row and Close rely on the same.
    error = path + error.substr(error.find(':'));
    Discard();
    return false;
  }
  open_ = true;
  return true;
}

bool RunReport::BeginRun(const std::string& program, const pc::RunSettings& run,
                         std::string& error) {
  // Counted before the write, so a run whose start fails counts too; WriteHtml leaves out the
  // chart while this is 0.
  ++runs_;
  if (data_.BeginRun(program, run, error)) return true;
  error = path_ + error.substr(error.find(':'));
  return false;
}

bool RunReport::Row(std::int64_t k, double t, double u, double y, std::string& error) {
  if (data_.Row(k, t, u, y, error)) return true;
  error = path_ + error.substr(error.find(':'));
  return false;
}

void RunReport::AddPicture(const std::string& caption, std::string png) {
  // The last field tells WriteHtml how to embed the bytes: false as a PNG, true as escaped text.
  pictures_.push_back({caption, std::move(png), false});
}

void RunReport::AddText(const std::string& caption, std::string text) {
  pictures_.push_back({caption, std::move(text), true});
}

bool RunReport::WriteHtml(CheckedFile& out) {
  const std::string title = EscapeHtml(program_);
  std::string head;
  head += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  head += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  head += "<title>" + title + " — session report</title>\n<style>";
  head += kStyle;
  if (withRuns_) head += Joined(report_assets::kDygraphCss);
  head += "</style>\n</head>\n<body>\n<h1>" + title + "</h1>\n<p class=\"about\">" +
          EscapeHtml(version_) + "</p>\n";
  if (withRuns_) {
    head += "<h2>Runs</h2>\n";
    if (runs_ == 0) {
      head += "<p>No run was drawn in this session.</p>\n";
    } else {
      // The chart lists every run with its settings in its colour.
      head += "<div id=\"chart\"></div>\n";
      head +=
          "<p><button id=\"save-csv\" type=\"button\">Download the run data (CSV)</button></p>\n";
    }
  }
  if (!pictures_.empty()) head += "<h2>Screens</h2>\n";
  for (const Picture& picture : pictures_) {
    head += "<figure>";
    if (picture.text) {
      head += "<pre>" + EscapeHtml(picture.data) + "</pre>";
    } else {
      head += "<img alt=\"" + EscapeHtml(picture.caption) + "\"" + ShownSize(picture.data) +
              " src=\"data:image/png;base64," + Base64(picture.data) + "\">";
    }
    head += "<figcaption>" + EscapeHtml(picture.caption) + "</figcaption></figure>\n";
  }
  if (!out.Write(head)) return false;
  // Without runs there is no chart element for the scripts to fill, so the page ends here and the
  // data file is not read.
  if (!withRuns_ || runs_ == 0) return out.Write("</body>\n</html>\n");

  // The samples exactly as the export writes them: the element's text is the file's bytes.
  if (!out.Write("<script type=\"text/csv\" id=\"run-data\">")) return false;
  // data_ must be closed before this, or rows still in a buffer would be missing from the page.
  std::FILE* data = std::fopen(dataPath_.c_str(), "rb");
  if (!data) {
    // Handed to `out` because Close ignores WriteHtml's result and reports only what out.Close
    // gives.
    out.Fail(std::string("the run data: ") + std::strerror(errno));
    return false;
  }
  char buffer[1 << 16];
  bool ok = true;
  // Copying in pieces of up to 64 KiB keeps memory use independent of the session's length. `ok`
  // is tested first, so nothing is read after a failed write. fread gives 0 both at the end and on
  // an error; ferror tells them apart.
  for (std::size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, data)) > 0;) {
    ok = out.Write(buffer, n);
  }
  if (ok && std::ferror(data)) {
    out.Fail(std::string("the run data: ") + std::strerror(errno));
    ok = false;
  }
  std::fclose(data);
  if (!ok) return false;
  // A script runs when the browser reaches it, so the chart element, the data and both libraries
  // must stand before the last script, which uses them.
  std::string tail = "</script>\n<script>";
  tail += ScriptText(Joined(report_assets::kDygraphJs));
  tail += "</script>\n<script>";
  tail += ScriptText(Joined(report_assets::kRunChartJs));
  tail += "</script>\n<script>\n";
  tail += "const csv = document.getElementById('run-data').textContent;\n";
  tail += "PcRunChart.fromCsv(document.getElementById('chart'), csv, {});\n";
  tail += "document.getElementById('save-csv').addEventListener('click', () => {\n";
  tail += "  const link = document.createElement('a');\n";
  tail += "  link.href = URL.createObjectURL(new Blob([csv], {type: 'text/csv'}));\n";
  tail += "  link.download = " + ScriptText("'" + program_ + "-runs.csv'") + ";\n";
  tail += "  link.click();\n});\n</script>\n</body>\n</html>\n";
  return out.Write(tail);
}

bool RunReport::Close(std::string& error) {
  // Nothing is open after a failed Open or an earlier Close, so a repeated call succeeds and
  // leaves the page alone.
  if (!open_) return true;
  if (!data_.Close(error)) {
    error = path_ + error.substr(error.find(':'));
    Discard();
    return false;
  }
  CheckedFile out(path_);
  WriteHtml(out);
  const bool ok = out.Close(error);
  // The samples are deleted even when the page failed, so a failed Close cannot be tried again.
  Discard();
  return ok;
}

namespace {

bool ReadWhole(const std::string& path, std::string& bytes) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  bytes.clear();
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
  const bool ok = !std::ferror(in);
  std::fclose(in);
  return ok;
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsText(const std::string& path) {
  // The length is tested first, since size() - 4 would wrap round for a shorter path. Letter case
  // counts, and a name without this ending is taken for a picture.
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
}

}  // namespace

// The file is read at once, so a later snapshot under the same name does not change this one in
// the report. An unreadable file is left out without an error.
void RunReport::AddSnapshot(const std::string& path) {
  std::string bytes;
  if (!ReadWhole(path, bytes)) return;
  if (IsText(path)) {
    AddText(FileName(path), std::move(bytes));
  } else {
    AddPicture(FileName(path), std::move(bytes));
  }
}

void RunReport::AddFinalScreen(const pc::Machine& machine, const std::string& finalSnap) {
  std::string bytes;
  // A final snapshot that is named but cannot be read also leads to the rendering below.
  if (!finalSnap.empty() && ReadWhole(finalSnap, bytes)) {
    const std::string caption = "the final screen (" + FileName(finalSnap) + ")";
    if (IsText(finalSnap)) {
      AddText(caption, std::move(bytes));
    } else {
      AddPicture(caption, std::move(bytes));
    }
    return;
  }
  // No final snapshot: the screen as it stands.
  pc::Frame frame;
  machine.Render(frame);
  std::string ignored;
  if (EncodePng(frame, bytes, ignored)) AddPicture("the final screen", std::move(bytes));
}

std::unique_ptr<SessionReport> OpenSessionReport(const std::string& path,
                                                 const std::string& program,
                                                 const std::string& version, bool withRuns,
                                                 std::string& error) {
  auto report = std::make_unique<RunReport>();
  if (!report->Open(path, program, version, withRuns, error)) return nullptr;
  return report;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for every three bytes begun: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes make 24 bits, cut from the top into four 6-bit digits: "Hi!" gives 18, 6, 36,
    // 33, written "SGkh". The first digit needs no mask, as nothing lies above those 24 bits.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    // One or two bytes are left: zero bits complete the last digit and = fills the group to four,
    // so "H" gives "SA==" and "Hi" gives "SGk=".
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace hosts
