#include "demos/program_main.h"
#include "hosts/entry.h"

int main(int argc, char** argv) {
  return hosts::Run(argc, argv, "dac_ramp", &ProgramMain);
}
