#include "hosts/outputs/key_recorder.h"

#include <cerrno>
#include <cstring>

#include "hosts/core/message_item.h"
#include "hosts/core/pc_keys.h"
#include "pc/cp437.h"
#include "pc/vga_adapter.h"

namespace hosts {

namespace {

// A character that a script types as itself: printable, and mapped back to the same code.
bool WrittenAsItself(std::uint8_t code) {
  if (code < 32 || code == 127 || code == '{') return false;
  return pc::UnicodeToCp437(pc::Cp437ToUnicode(code)) == code;
}

// "{Shift-Ctrl-F1}" for the combination `modifiers` of the key named `name`.
std::string Braced(std::string_view name, unsigned modifiers) {
  std::string text = "{";
  if (modifiers & keys::kShift) text += "Shift-";
  if (modifiers & keys::kCtrl) text += "Ctrl-";
  if (modifiers & keys::kAlt) text += "Alt-";
  text += name;
  return text + "}";
}

// The name of a key combination that types `key`: exactly, or (`codeOnly`) a character code
// alone, as a program reads it.
std::string NameOf(pc::KeyStroke key, bool codeOnly) {
  for (unsigned modifiers = 0; modifiers < 8; ++modifiers) {
    for (const keys::PcKey& k : keys::Table()) {
      const auto stroke = keys::Stroke(k, modifiers);
      if (!stroke || stroke->code != key.code) continue;
      if (stroke->scan != key.scan && !(codeOnly && key.code != 0)) continue;
      // A key that types a character needs a modifier to be named.
      if (k.typesCharacter && (modifiers & (keys::kCtrl | keys::kAlt)) == 0) continue;
      std::string text = Braced(k.name, modifiers);
      const auto back = keys::StrokeOfName(std::string_view(text).substr(1, text.size() - 2));
      if (back && back->code == key.code && (key.code != 0 || back->scan == key.scan)) {
        return text;
      }
    }
  }
  return {};
}

}  // namespace

std::string ScriptTextOf(pc::KeyStroke key) {
  if (key.code == '{') return "{{}";
  if (key.code != 0 && WrittenAsItself(key.code)) {
    std::string text;
    pc::AppendUtf8(text, pc::Cp437ToUnicode(key.code));
    return text;
  }
  std::string named = NameOf(key, false);
  if (named.empty()) named = NameOf(key, true);
  if (!named.empty() || key.code == 0) return named;
  // A control code no key names: its code page 437 picture, which a script reads back as it.
  std::string text;
  pc::AppendUtf8(text, pc::Cp437ToUnicode(key.code));
  return pc::UnicodeToCp437(pc::Cp437ToUnicode(key.code)) == key.code ? text : std::string();
}

KeyRecorder::~KeyRecorder() {
  if (file_) std::fclose(file_);
}

bool KeyRecorder::Fail(std::string& error) {
  failed_ = true;
  error = MessageItem(path_) + ": " + std::strerror(errno != 0 ? errno : EIO);
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  return false;
}

bool KeyRecorder::Open(const std::string& path, std::string& error) {
  path_ = path;
  text_.clear();
  replayClock_ = 0;
  failed_ = false;
  if (path.empty()) return true;
  errno = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return Fail(error);
  // The file always ends in a line end: it is written after every key and taken back before
  // the next one, where the file allows.
  seekable_ = std::fseek(file_, 0, SEEK_CUR) == 0;
  return Append("", error);
}

bool KeyRecorder::Append(const std::string& piece, std::string& error) {
  text_ += piece;
  if (onAppend_ && !piece.empty()) onAppend_(piece);
  if (!file_) return failed_ ? Fail(error) : true;  // in memory only
  errno = 0;
  if (seekable_) {
    // Over the line end written last (none at the very start).
    if (std::ftell(file_) > 0 && std::fseek(file_, -1, SEEK_END) != 0) return Fail(error);
    const std::string line = piece + "\n";
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) return Fail(error);
  } else if (std::fwrite(piece.data(), 1, piece.size(), file_) != piece.size()) {
    return Fail(error);
  }
  // As the session goes: nothing is lost however it ends.
  if (std::fflush(file_) != 0) return Fail(error);
  return true;
}

bool KeyRecorder::Key(pc::KeyStroke key, pc::Nanos moment, bool timed, std::string& error) {
  std::string piece;
  if (timed && moment > replayClock_) {
    constexpr pc::Nanos kFrame = pc::VgaAdapter::kFrameNanos;
    const pc::Nanos frames = (moment - replayClock_) / kFrame;
    piece = "{frames:" + std::to_string(frames) + "}";
    replayClock_ += frames * kFrame;
  }
  piece += ScriptTextOf(key);
  return Append(piece, error);
}

bool KeyRecorder::Close(std::string& error) {
  if (!file_) return true;
  bool ok = true;
  errno = 0;
  if (!seekable_ && std::fwrite("\n", 1, 1, file_) != 1) ok = false;
  if (ok && std::fflush(file_) != 0) ok = false;
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  if (!ok) {
    error = MessageItem(path_) + ": " + std::strerror(errno != 0 ? errno : EIO);
    failed_ = true;
  }
  return ok;
}

}  // namespace hosts
