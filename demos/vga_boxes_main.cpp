/*
 * Does not call ProgramMain itself: hosts::Run gets its address, and main returns Run's result.
 */
#include "demos/program_main.h"
#include "hosts/core/entry.h"

int main(int argc, char** argv) {
  return hosts::Run(
      argc, argv, "vga_boxes", &ProgramMain,
      "Keys: any key ends the animation; it is looked for after each pass of the shrinking\n"
      "rectangles.\n");
}
