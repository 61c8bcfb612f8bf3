#include "hosts/entry.h"
#include "vehicles/demonstration.h"

using vehicles::ProgramMain;

int main(int argc, char** argv) {
  return hosts::Run(argc, argv, "vehicles", &ProgramMain);
}
