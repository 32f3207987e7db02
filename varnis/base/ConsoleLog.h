// The module's lines on the engine console: the one way its code prints
// there. A text is printed as it stands, never used as a format; nothing is
// printed while the engine is not bound.
#pragma once

// A line through the server interface.
void ConsolePrint(const char* text);
// The same from one of the module's own formats.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "WARNING: " and the formatted text (at most 511 characters of it).
void PrintWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line through the client interface, where the console commands are
// registered: their usage lines.
void ClientConsolePrint(const char* text);
// Debug text: printed only while the console variable "DebugLevel" is at
// least 5.
void DebugOutput(const char* text);
