#pragma once

// The composition root: what the platform's start-up calls.

// The program's entry, called by the platform's start-up.
int QuelmaraMain(int argc, char** argv);

// Binds every callback of the program by name in the run-time.
void RegisterQuelmaraCallbacks();
