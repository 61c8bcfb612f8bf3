// Decodes what a terminal sends for key presses into PC key strokes.
//
// Characters arrive as UTF-8 and become their code page 437 codes; control keys become the PC's
// codes (Enter 13 for CR or LF, Backspace 8 for DEL or BS, Ctrl-C 3, ...). The cursor, editing
// and function keys arrive as escape sequences of the xterm and VT220 families and become
// extended keys (code 0 and the PC scan code):
//   CSI A B C D H F          arrows, Home, End (also SS3 A B C D H F, application mode)
//   SS3 P Q R S, CSI Q R S   F1 to F4 (CSI P with a modifier too: CSI 1;2P Shift-F1)
//   CSI P                    Pause, as the Linux console sends it (kPause)
//   CSI n ~                  1/7 Home, 2 Ins, 3 Del, 4/8 End, 5 PgUp, 6 PgDn,
//                            11-15 F1-F5, 17-21 F6-F10, 23 F11, 24 F12
//   CSI [ A..E               F1 to F5 of the Linux console
// Modifier parameters (CSI 1;5A Ctrl-Up, CSI 15;2~ Shift-F5, SS3 2P Shift-F1) and CSI Z
// (Shift-Tab) give the PC's modified keys; ESC and a letter or digit is Alt with that key. A lone
// Escape cannot be told from the start of a sequence by its byte: only the timeout (no further byte
// within kEscapeTimeout) makes it the Escape key. Ctrl+Alt+S and Ctrl+Alt+C (ESC with Ctrl-S or
// Ctrl-C) are no PC keys but the front end's own: the screen saved, a capture started or
// ended (Commands()).
//
// The decoder is pure: bytes and timeouts in, keys out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/keyboard.h"

namespace hosts {

// What the decoder gives for the Pause key: no stroke of the PC's (which gives none for Pause)
// but the request to pause the program (Session::Pause), in its place among the keys.
inline constexpr pc::KeyStroke kPause{};
// The front end's own keys.
enum class TerminalCommand {
  kSaveScreen,     // Ctrl+Alt+S
  kToggleCapture,  // Ctrl+Alt+C
};

class TerminalKeyDecoder {
 public:
  // How long an unfinished sequence may wait for its next byte.
  static constexpr pc::Nanos kEscapeTimeout = 50'000'000;

  // Takes one byte from the terminal; appends the keys that it completes to `keys`.
  void Feed(std::uint8_t byte, std::vector<pc::KeyStroke>& keys);
  // No byte has followed within kEscapeTimeout: an Escape on its own is the Escape key, Escape
  // with "O" is Alt-O, Escape with "[" is the Escape key and "["; anything else unfinished is
  // dropped.
  void Timeout(std::vector<pc::KeyStroke>& keys);
  // True while an unfinished sequence waits for more bytes (or for Timeout()).
  bool Pending() const { return state_ != State::kGround; }
  // The front end's keys decoded so far, in the order they came; emptied by the caller.
  std::vector<TerminalCommand>& Commands() { return commands_; }

 private:
  enum class State {
    kGround,  // between keys
    kEscape,  // after ESC
    kCsi,     // after ESC [ (parameters in params_)
    kLinuxF,  // after ESC [ [
    kSs3,     // after ESC O (parameters in params_)
    kUtf8,    // inside a multi-byte UTF-8 character (bytes in utf8_)
  };

  void Ground(std::uint8_t byte, std::vector<pc::KeyStroke>& keys);
  void FinishCsi(std::uint8_t final, std::vector<pc::KeyStroke>& keys);
  void FinishSs3(std::uint8_t final, std::vector<pc::KeyStroke>& keys);

  State state_ = State::kGround;
  std::string params_;        // parameter and intermediate bytes of the sequence so far
  bool overlong_ = false;     // the parameters ran past what any key sends; drop the sequence
  std::string utf8_;          // the bytes of the unfinished UTF-8 character
  std::size_t utf8Need_ = 0;  // its whole length in bytes
  bool afterCr_ = false;      // the last byte was CR, so an LF right after it is the same Enter
  std::vector<TerminalCommand> commands_;
};

}  // namespace hosts
