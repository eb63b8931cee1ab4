#pragma once

// The composition root: what the platform's start-up calls.

// The program's entry, called by the platform's start-up.
int QuelmaraMain(int argc, char** argv);

// The fifteen panels from `file`, in the order main loads them; false when
// the main panel is not there, and then no other is loaded.
bool LoadQuelmaraPanels(const char* file);

// Binds every callback of the program by name in the run-time.
void RegisterQuelmaraCallbacks();
