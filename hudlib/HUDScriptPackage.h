// Script packages: files that start with "Rar!lua!", then the payload length
// L (unsigned 32-bit, little-endian), then the payload DES-enciphered (ECB)
// and padded to P = L + 8 - L mod 8 bytes. Any other file is plain.
#pragma once

#include <cstdint>
#include <string>

// Deciphers a package in place: the buffer (size bytes) is zeroed and begins
// with the deciphered bytes, length = L. A plain file is left alone with
// length = size. False for a package that cannot be read: shorter than its
// 12-byte header, or promising more bytes than the buffer holds.
bool DecodeScriptPackage(uint8_t* buffer, uint32_t size, uint32_t& length);

// The packages' key: an 8-character setting, the same as that of the tool
// that writes packages. The default is the program's own.
void BuildScriptPackageKey(std::string& key);
void SetScriptPackageKey(const char* key);
constexpr const char* kScriptPackageKeyDefault = "Qn7#lua2";
