// Where the modules' text changes code page. 8-bit game text is in the
// system's ANSI code page, the double-byte Chinese one (GBK), converted by the
// system's converters; the toolkit's text is UTF-16; XML files and web
// replies are UTF-8.
//
// Like the system's converters called without the error flag, these never
// fail on bad input: an ANSI byte sequence that is not a character becomes
// U+003F, a UTF-16 unit with no ANSI form becomes "?", malformed UTF-8 and
// unpaired surrogates become U+FFFD. Each appends to its output.
#pragma once

#include <cstddef>
#include <string>

void KyvAnsiToWide(const char* text, size_t length, std::u16string& out);
void KyvWideToAnsi(const char16_t* text, size_t length, std::string& out);
void KyvUtf8ToWide(const char* text, size_t length, std::u16string& out);
void KyvWideToUtf8(const char16_t* text, size_t length, std::string& out);
