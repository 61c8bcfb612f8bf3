// The files a session is to write, checked before any of them is opened: each can be written
// where it is named, and no two of them are the same file, whatever names they are given
// (another path to the same folder, a link), so that a session refused for one of them
// destroys nothing and no output overwrites another.
#pragma once

#include <string>
#include <vector>

namespace hosts {

struct PlannedOutput {
  std::string option;  // how the user named it: "--export", "{snap:}"
  std::string path;
  // Written where it stands, as it goes (a key record), rather than under a temporary name
  // renamed into place: an existing file then needs no writable folder.
  bool inPlace = false;
  // A whole snapshot, replaced by a later one of the same name; two of them may share a file.
  bool snapshot = false;
};

// False with `error` = "NAME: reason" (the folder missing or closed to new files, NAME a
// folder or a file that cannot be written) or "OPTION NAME and OPTION NAME are the same
// file" for the first fault.
bool CheckOutputs(const std::vector<PlannedOutput>& outputs, std::string& error);

// The first free name "<stem>-NNN<extension>" (NNN from 001) in the current folder: one that
// does not exist, also not as a file that cannot be read. False with `error` set when the
// folder cannot be looked into or holds every name up to 99999.
bool FreshName(const std::string& stem, const std::string& extension, std::string& name,
               std::string& error);

}  // namespace hosts
