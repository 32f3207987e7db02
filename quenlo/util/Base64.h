// Base64 (standard alphabet, "=" padding, no line breaks), which carries item
// data bytes inside chat and tooltip texts.
#pragma once

#include <cstddef>
#include <string>

// Replaces out with the encoding of the bytes; true.
bool Base64Encode(const void* bytes, size_t length, std::string& out);
// Decodes text into buffer. length holds the buffer's capacity on entry and
// the bytes written on success. Characters outside the alphabet are skipped,
// "=" counts as padding, an incomplete last group is dropped. False, with the
// whole groups that fit written and length unchanged, when the next group
// would not fit.
bool Base64Decode(const char* text, void* buffer, size_t& length);
