// The terminal front end's signal plumbing: what must happen in a signal handler (the terminal
// given back before the process ends at once or stops by a signal; resizes, continues and the
// session's end signals passed on through a pipe that the front end's waits watch) with the
// async-signal-safe state it needs.
#pragma once

#include <termios.h>

#include <cstddef>

namespace hosts::terminal_signals {

// Writes all of `data` to `fd`, retrying after signals; gives up when the terminal is gone.
void WriteAll(int fd, const char* data, std::size_t size);

// Installs the handlers for the session in the terminal `inputFd`/`outputFd`, whose modes
// before the program are `saved`. Signals that the program was started ignoring stay ignored.
void Install(int inputFd, int outputFd, const termios& saved);
// Puts back the handlers that were there before Install and closes the wake-up pipe.
void Uninstall();

// The modes the front end runs the terminal in, which a continue after a stop sets again.
void SetRaw(const termios& raw);
// Whether the terminal is the front end's (raw modes set): only then does a handler give it
// back.
void SetActive(bool active);
bool Active();
// The terminal row below the picture, where a handler leaves the cursor.
void SetParkRow(int row);

// The read end of the wake-up pipe (-1 without one): readable after a resize or a continue.
int WakeFd();
struct Wakeups {
  bool resized = false;
  bool continued = false;
};
// Empties the pipe and says what happened.
Wakeups TakeWakeups();

}  // namespace hosts::terminal_signals
