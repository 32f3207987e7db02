// What the host program asks of the operating system for itself: the game
// modules opened at run time, its error output, and a last word at a fatal
// signal.
#pragma once

#include <string>

// Opens a module (a shared library) with its symbols kept to itself; null
// with the reason in *error when it cannot be opened.
void* KyvOpenModule(const char* path, std::string* error);
// A symbol the module itself defines, or null: the libraries it links are
// searched too by the loader, and their symbols are not the module's.
void* KyvFindOwnSymbol(void* module, const char* name);
// Lets the module go; the same module opened twice has to go twice.
void KyvCloseModule(void* module);

// Writes the text to the error output, unbuffered: safe in a signal handler
// (no allocation, no lock).
void KyvWriteError(const char* text);

// On a fatal signal (only an abort, with abortOnly; else also a bad memory
// access, a bus error, an arithmetic fault and an illegal instruction),
// report(what) runs with "abort" or "a fatal signal", then the signal ends
// the program as it would have. report must be safe in a signal handler.
void KyvOnFatalSignals(bool abortOnly, void (*report)(const char* what));
