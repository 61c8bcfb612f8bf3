// --record: the keys of a session written as a key script as they enter the keyboard buffer,
// with {frames:N} holds where the time between keys matters to the program, so that replaying
// the file headless gives the session's final screen again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "pc/host.h"
#include "pc/keyboard.h"

namespace hosts {

// The script text of one key stroke ("a", "ä", "{{}", "{Enter}", "{F1}", "{Alt-e}"): parsing it
// gives the same character code, and for an extended key the same scan code. Empty for a
// stroke that no script can type.
std::string ScriptTextOf(pc::KeyStroke key);

class KeyRecorder {
 public:
  KeyRecorder() = default;
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;
  ~KeyRecorder();

  // Creates (or truncates) `path`; an empty path keeps the script in memory only (Text()).
  // False with `error` = "NAME: reason" when the file cannot be written.
  bool Open(const std::string& path, std::string& error);

  // `key` entered the keyboard buffer at the frame boundary `moment` of session time (the one
  // the program was waiting for, or the last one passed). `timed`: since the key before it the
  // program has tested for keys or met the retrace or a pacing point, so when the key comes
  // matters; the script then holds it until that boundary. The file is brought up to date at
  // once and always ends with a line end.
  bool Key(pc::KeyStroke key, pc::Nanos moment, bool timed, std::string& error);

  // Ends the file; false with `error` set when that fails (a failure reported before is not
  // reported again).
  bool Close(std::string& error);

  // The script so far, without its final line end.
  const std::string& Text() const { return text_; }
  // Called with every piece of script as it is added (the web page keeps its own copy).
  void OnAppend(std::function<void(const std::string&)> callback) {
    onAppend_ = std::move(callback);
  }

 private:
  bool Append(const std::string& piece, std::string& error);
  bool Fail(std::string& error);

  std::string path_;
  std::FILE* file_ = nullptr;
  bool seekable_ = false;  // the line end can be rewritten after every key (not on a pipe)
  bool failed_ = false;
  std::string text_;
  pc::Nanos replayClock_ = 0;  // when a replay delivers the last key written
  std::function<void(const std::string&)> onAppend_;
};

}  // namespace hosts
