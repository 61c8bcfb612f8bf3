// The vehicle demonstration: six vehicles describe themselves on the text screen, in two pages
// with a key press between them.
#pragma once

namespace vehicles {

// The program's body; returns the exit code 0.
int ProgramMain();

}  // namespace vehicles
