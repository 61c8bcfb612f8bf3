// The browser build: files that a program's run writes into its worker's memory (an export, a
// capture) handed to the page, which saves them.
#pragma once

#ifdef __EMSCRIPTEN__

#include <string>

namespace hosts::web {

// Hands the page the whole file `path` as a message of type "file" (web/pc-worker.js).
void HandFileToPage(const std::string& path);

}  // namespace hosts::web

#endif  // __EMSCRIPTEN__
