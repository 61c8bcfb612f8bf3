// An animated capture of a session (--capture, the capture key) as the session sees it: frames
// in, a finished file at the end.
#pragma once

#include <memory>
#include <string>

#include "pc/frame.h"
#include "pc/host.h"

namespace hosts {

class Capture {
 public:
  virtual ~Capture() = default;
  // The screen `frame` is shown from `at` on; `changed`, when given, is the part of it that
  // may differ from the frame added before. False with `error` ("NAME: reason") once the file
  // cannot be written; nothing of it is then left.
  virtual bool AddFrame(const pc::Frame& frame, pc::Nanos at, std::string& error,
                        const pc::Rect* changed) = 0;
  // Shows the last frame until `end` and puts the finished file in place. False with `error`
  // set on failure.
  virtual bool Close(pc::Nanos end, std::string& error) = 0;
};

// A capture into `path` (an animated GIF), or null with `error` set when it cannot be made.
std::unique_ptr<Capture> OpenCapture(const std::string& path, std::string& error);

}  // namespace hosts
