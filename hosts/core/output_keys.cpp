// The user's keys for files in a window or a terminal (Session::SaveScreen, ToggleCapture) and
// the notes that tell what became of them.
#include <cstdio>

#include "hosts/core/session.h"
#include "hosts/outputs/output_check.h"
#include "hosts/outputs/snapshot.h"

namespace hosts {

void Session::Note(const std::string& text) {
  if (!displayLost_) display_->ShowNote(text);
  const std::string line = name_ + ": " + text + "\n";
  if (!displayLost_ && display_->DrawsOnStandardError()) {
    heldNotes_ += line;
  } else {
    std::fputs(line.c_str(), stderr);
  }
}

void Session::SaveScreen(pc::Machine& machine) {
  std::string path;
  std::string error;
  if (!FreshName(name_, ".png", path, error)) return Note(error);
  pc::Frame frame;
  machine.Render(frame);
  if (!WritePng(path, frame, error)) return Note(error);
  Note("saved " + path);
}

void Session::ToggleCapture(pc::Machine& machine) {
  std::string error;
  if (Capturing()) {
    // Also the capture of --capture, which then ends here.
    const std::string path = capturePath_;
    captureByKey_ = false;
    if (!StopCapture(machine, error)) return Note(error);
    return Note("captured " + path);
  }
  std::string path;
  if (!FreshName(name_, ".gif", path, error) || !StartCapture(machine, path, error)) {
    return Note(error);
  }
  captureByKey_ = true;
  Note("capturing to " + path);
}

}  // namespace hosts
