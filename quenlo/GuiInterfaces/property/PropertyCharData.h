// How the property window's tabs read the local player's character record:
// by its fields' names (CharData.h). A change of a field is the event
// CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, field)).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CharData.h"

namespace property_words {

// A text field of the record, cut at its first NUL.
template <size_t N>
inline std::string Text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

} // namespace property_words
