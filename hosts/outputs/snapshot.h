// Snapshots of the emulated screen: PNG at the native pixel grid, or the text screen as UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "pc/frame.h"
#include "pc/machine.h"

namespace hosts {

// Whether `path` names a snapshot file: a file name ending in ".png" or ".txt" with at least
// one character before the extension.
bool IsSnapshotName(std::string_view path);

// Writes `frame` as a non-interlaced PNG: an indexed-colour image when it holds at most 256
// colours (the palette in the order they first appear, 1, 2, 4 or 8 bits a pixel, the fewest
// that hold them), else 8-bit RGB. False with `error` = "NAME: reason" on any failure.
bool WritePng(const std::string& path, const pc::Frame& frame, std::string& error);
// The same PNG's bytes into `png`; false with `error` = "reason" on failure.
bool EncodePng(const pc::Frame& frame, std::string& png, std::string& error);

// The text screen's 25 rows in UTF-8, trailing blanks trimmed, each ending in a line feed.
std::string TextSnapshot(const pc::TextScreen& text);

// A snapshot by the file's extension: ".png" the displayed screen, ".txt" the text screen.
// False with `error` = "NAME: reason" on any failure.
bool WriteSnapshot(const std::string& path, const pc::Machine& machine, std::string& error);

}  // namespace hosts
