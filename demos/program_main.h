// The body of a demonstration program, apart from its entry point so that tests can run it
// on a machine of their own. Returns the exit code.
#pragma once

int ProgramMain();
