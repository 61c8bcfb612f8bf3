/*
 * Hands ProgramMain to hosts::Run with its name and key help; Run's result becomes the exit
 * status.
 */
#include "demos/program_main.h"
#include "hosts/core/entry.h"

int main(int argc, char** argv) {
  return hosts::Run(
      argc, argv, "dac_ramp", &ProgramMain,
      "Keys: the first key turns the sixteen bars into a red ramp (palette and DAC set through\n"
      "the video BIOS), the second restores the colour tables, the third ends the program.\n");
}
