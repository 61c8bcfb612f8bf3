/*
 * Passes the scrolling demonstration to hosts::Run and returns its result.
 */
#include "demos/program_main.h"
#include "hosts/core/entry.h"

int main(int argc, char** argv) {
  // The 42 in the text repeats kSteps in vga_scroll.cpp; change both together.
  return hosts::Run(
      argc, argv, "vga_scroll", &ProgramMain,
      "Keys: the first key slides the two halves of the figure together (42 steps), the\n"
      "second ends the program.\n");
}
