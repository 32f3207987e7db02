// Text utilities of the common library: comparison, code-page conversions,
// replacing, escaping, splitting, file-name parts, the MD5 digest, RC4 over
// a buffer, random numbers and 16-bit colours. Formatting is in KyvFormat.h.
//
// Narrow texts are in the ANSI code page (GBK) unless a utf8 flag says UTF-8;
// wide texts are UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// --- Comparison ------------------------------------------------------------
// 0 when a sorts before b, 1 when they are equal, 2 otherwise (after, or the
// comparison failed). Letters compare without regard to case first, a
// lower-case letter sorting before its capital when that is the only
// difference, as the user locale's word sort does.
int CompareTextW(const std::u16string& a, const std::u16string& b);
int CompareTextA(const char* a, const char* b);

// --- Code-page conversions (always 1; an unconvertible or null text gives an
// empty result) -------------------------------------------------------------
int MultiByteToWide(const char* text, std::u16string& out, bool utf8);
int WideToMultiByte(const char16_t* text, std::string& out, bool utf8);
int StringToWide(const std::string& text, std::u16string& out, bool utf8);
int WStringToMultiByte(const std::u16string& text, std::string& out, bool utf8);
// The first double-byte character of the text as one UTF-16 unit; 0 when its
// first two bytes do not make exactly one unit.
char16_t FirstCharToWide(const char* text, bool utf8);
// Replace the text by its UTF-8 / ANSI form; return the converted byte count
// including the terminator.
int AnsiToUtf8(std::string& text);
int Utf8ToAnsi(std::string& text);
// Utf8ToAnsi for a secret (a password): the conversion's own copies, and the
// text's storage when the result moves, are wiped before the heap takes them
// back. Every conversion of a secret goes through it.
int Utf8ToAnsiWiped(std::string& text);
// Overwrites memory that held a secret, in a way the compiler keeps.
void WipeMemory(void* bytes, size_t size);
// The text converted from ANSI, without a leading U+FEFF.
std::u16string AnsiToWideNoBom(const std::string& text);

// --- Replacing, escaping, splitting ----------------------------------------
// Replaces every match of from; the search goes on behind the inserted text.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
// &, <, >, " and ' become entities ("&" first, so nothing is escaped twice).
void XmlEscape(std::string& text);
// Appends every field between separators, empty ones included; answers the
// list's count afterwards.
int SplitByChar(const std::string& text, std::vector<std::string>& out, char separator);
// Appends the non-empty tokens between any of the delimiter characters.
void SplitByDelimiters(const char* text, const char* delimiters, std::vector<std::string>& out);
// Appends the fields between occurrences of the separator text, empty ones
// included, and the field after the last one. Nothing for a null text.
void SplitByString(const char* text, const char* separator, std::vector<std::string>& out);
// Clears the list, then appends the non-empty fields.
void SplitWideByChar(const char16_t* text, std::vector<std::u16string>& out, char16_t separator);

// --- Numbers in wide text ---------------------------------------------------
// The C run-time's _wtoi on UTF-16 text: leading blanks, a sign, then decimal
// digits up to the first other character; 0 without digits (or for null);
// INT_MAX or INT_MIN when the value is out of range.
int _wtoi(const char16_t* text);

// --- File-name parts (text only) --------------------------------------------
bool GetFileNamePart(const std::string& path, std::string& name);
bool GetDirectoryPart(const std::string& path, std::string& directory);

// --- MD5 (RFC 1321) and RC4 ------------------------------------------------
class Md5Context {
public:
    Md5Context() { Init(); }
    virtual ~Md5Context() = default;
    void Init();
    void Update(const void* bytes, size_t length);
    void Final(uint8_t digest[16]);

private:
    void Transform(const uint8_t block[64]);
    uint32_t m_state[4];
    uint32_t m_count[2]; // bits, low word first
    uint8_t m_buffer[64];
};

// 32 lower-case hexadecimal digits.
std::string Md5Hex(const void* bytes, size_t length);
// RC4 in place under the key text's bytes, a fresh key schedule per call.
// False for no data, or for an empty key (RC4 has no empty key).
// The bucket hash of the case-insensitive name maps (the attribute files'
// tags and keys): h * 13 + upper(c) - 64, only ASCII letters folded.
uint32_t HashNameNoCase(const char* text);

bool Rc4CryptText(const char* keyText, void* data, size_t length);
// RC4 in place under a key of given bytes, fresh per call; false for no data
// or an empty key.
bool Rc4Crypt(const uint8_t* key, size_t keyLength, void* data, size_t length);

// --- Random numbers: the Windows C run-time generator (win_rand) ------------
// min + next mod (max - min + 1), seeding from the calendar time first when
// reseed is set.
int RandomRange(int min, int max, bool reseed);
// a + next mod (b - a + 1); when that range is empty (b = a - 1) a for an odd
// and b for an even value.
int RandomInt(int a, int b);
// a + next x (1 / 32767) x (b - a); both ends can occur.
float RandomFloat(float a, float b);

// --- Colour ------------------------------------------------------------------
// 0-255 components of a 5-6-5 colour, low bits zero.
void Rgb565ToVector(uint16_t value, float out[3]);

// --- The same functions under the names the shared module's code uses -------
inline int AnsiToUtf8InPlace(std::string& text) { return AnsiToUtf8(text); }
inline float RandomReal(float minimum, float maximum) { return RandomFloat(minimum, maximum); }
inline int RandomRange(int min, int max) { return RandomInt(min, max); }
inline int RandomRangeReseeded(int min, int max, bool reseed) { return RandomRange(min, max, reseed); }

// ... and the names the toolkit's and the windows' code uses.
inline void MD5ToHex(std::string& out, const void* bytes, size_t length) { out = Md5Hex(bytes, length); }
inline bool CryptRC4(const char* keyText, void* buffer, size_t length) { return Rc4CryptText(keyText, buffer, length); }
inline void SplitText(const char* text, const char* separator, std::vector<std::string>& out)
{
    SplitByString(text, separator, out);
}
inline void SplitWide(std::vector<std::u16string>& out, const char16_t* text, char16_t separator)
{
    SplitWideByChar(text, out, separator);
}
inline int GetRandomInt(int a, int b) { return RandomInt(a, b); }
inline float GetRandomFloat(float minimum, float maximum) { return RandomFloat(minimum, maximum); }
inline void DecodeColor565(uint16_t value, float out[3]) { Rgb565ToVector(value, out); }
