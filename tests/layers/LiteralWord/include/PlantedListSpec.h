// A spec's header that numbers a word of the character record itself.
#pragma once

#include "CharData.h"

class CPlantedListSpec {
public:
    static void SetPreview(CHAR_DATA& record, uint32_t race);
    static constexpr int kWordModel1 = 20;
    // A count of words, no word: not a fault.
    static constexpr int kWordCount = 40;
};
