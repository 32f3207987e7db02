// Files, paths, environment and shell: thin wrappers over the system. Paths
// are game paths (backslashes, matched without regard to case) and go
// through KyvMapPath.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Whether a file or directory of that path exists (one trailing "\" is
// ignored); false for no path or an empty one.
bool PathExists(const char* path);
// Creates every missing directory of a backslash-separated path.
bool CreateDirectoryPath(const char* path);
// Whether a file of that name exists and can be opened.
bool FileExists(const char* fileName);
// Writes a file through 'write' (false: the write failed) into a new file
// beside 'path', then puts that file in the target's place in one step: a
// failed or cut write never leaves a cut file behind, and a reader never
// sees a half-written one. An existing target keeps its permissions; a new
// one gets those of any new file. False when anything failed, the target
// then as it was.
bool WriteFileOver(const char* path, const std::function<bool(FILE*)>& write);
// The drive and directory parts of a path, joined (the trailing separator stays).
std::string SplitDriveAndDirectory(const char* path);
// The directory of the program that started the process, with its trailing
// separator; empty when it cannot be found.
std::string GetModuleDirectory();

// One value of an initialisation file; the characters copied.
unsigned ReadIniString(const char* section, const char* key, const char* defaultValue, char* buffer,
                       unsigned bufferSize, const char* iniPath);
// Process environment. GetEnvVar answers the length (0 when unset; the size
// needed, terminator included, when the buffer is too small).
bool SetEnvVar(const char* name, const char* value);
unsigned GetEnvVar(const char* name, char* buffer, unsigned bufferSize);
// Asks the shell to "open" a file or address with its program.
void* ShellOpen(const char* fileOrAddress);
// Flashes the window's taskbar button (three times, 500 ms apart) until it
// comes to the foreground; whether it was active before.
bool FlashGameWindow(void* window);

// A system message box with an OK button and no owner window; returns once
// it is answered.
void ShowSystemMessageBox(const char* text, const char* caption);
