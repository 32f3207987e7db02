// Test and benchmark programs run in the folder their program file is in,
// whoever starts them and from wherever: CTest starts them there, and their
// fixture paths are written relative to it (cmake/KyvBuild.cmake,
// kyv_target_paths), which keeps absolute paths out of what is compiled.
#pragma once

// Makes the program's own folder the working folder; leaves it as it is when
// the program file cannot be found.
void KyvEnterOwnFolder();
