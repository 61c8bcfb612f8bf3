/*
 * Passes the demonstration's body and its key help to the host runner, returning the runner's
 * result.
 */
#include "hosts/core/entry.h"
#include "vehicles/demonstration.h"

using vehicles::ProgramMain;

int main(int argc, char** argv) {
  return hosts::Run(
      argc, argv, "vehicles", &ProgramMain,
      "Keys: any key (a function or cursor key too) turns from the first page to the second,\n"
      "after which the program ends.\n");
}
