// A talisman record built as the server sends it: its image word by word,
// so that tests can put values where no field of the record is declared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "TrumpSpec.h"

inline void SetTalismanWord(TrumpDetail& talisman, int word, uint32_t value)
{
    if (word >= 0 && size_t(word) * 4 + 4 <= sizeof(talisman))
        std::memcpy(reinterpret_cast<uint8_t*>(&talisman) + size_t(word) * 4, &value, 4);
}
