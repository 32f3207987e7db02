// Narrow-text helpers of the common library: the C run-time's compare that
// ignores case, and cutting a text to the size of a field without splitting
// a character. Narrow texts are in the ANSI code page (GBK) unless a name
// says UTF-8.
#pragma once

#include <cstddef>
#include <string>

// The C run-time's _stricmp and _strnicmp: bytes compared with only the ASCII
// letters folded, whatever the locale; below, at or above 0 as a sorts
// before, with or after b (at most n bytes for the second).
int CompareNoCase(const char* a, const char* b);
int CompareNoCaseN(const char* a, const char* b, size_t n);

// How many of the first 'length' bytes fit into 'limit' bytes without
// splitting a character: a double-byte ANSI (GBK) character, or a UTF-8 one.
size_t AnsiFitLength(const char* text, size_t length, size_t limit);
size_t Utf8FitLength(const char* text, size_t length, size_t limit);

// Copies an ANSI text into a text field of 'size' bytes: at most size - 1
// bytes, cut on a character boundary, then zeros up to the field's end, so
// that the field is always terminated.
void CopyAnsiField(char* field, size_t size, const char* text, size_t length);
inline void CopyAnsiField(char* field, size_t size, const std::string& text)
{
    CopyAnsiField(field, size, text.data(), text.size());
}
