// The window front end is a loadable module of its own, linked to SDL2, so that a headless or
// terminal start loads neither SDL2 nor the libraries under it. The programs open it only when
// a window is asked for, and call its one entry point.
#pragma once

#include <string>

namespace hosts {

class Display;
struct Options;

// The module's entry point, looked up by name: the window display (owned by the caller), or
// null with `error` set when no window can be opened here.
using WindowFactory = Display* (*)(const Options& options, const char* name, std::string& error);
inline constexpr const char* kWindowFactorySymbol = "PcMakeWindowDisplay";

}  // namespace hosts
