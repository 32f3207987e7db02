// Test and benchmark programs run in the folder their program file is in,
// whoever starts them and from wherever: CTest starts them there, and their
// fixture paths are written relative to it (cmake/KyvBuild.cmake,
// kyv_target_paths), which keeps absolute paths out of what is compiled.
#pragma once

#include <string>

// Makes the program's own folder the working folder; leaves it as it is when
// the program file cannot be found.
void KyvEnterOwnFolder();

// A path written relative to the program's own folder, as one the working
// folder can open; the path unchanged when the program file cannot be found.
std::string KyvBesideProgram(const std::string& relative);
