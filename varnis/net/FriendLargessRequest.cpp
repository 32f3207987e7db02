/*
 * Builds the gift request in one go: the base gets a buffer capacity worked out from the text
 * lengths, then WriteAll writes the initialised members.
 */
#include "FriendLargessRequest.h"

namespace {
// Exactly the message's size: two length words, the texts, five words.
int32_t PayloadSize(const std::string& a, const std::string& b)
{
    const size_t n = a.size() + b.size() + 22;
    // Longer sums are capped so that the int32_t capacity never turns negative.
    return n < 0x7FFF0000u ? int32_t(n) : 0x7FFF0000;
}
} // namespace

FriendLargessRequest::FriendLargessRequest(int32_t nSlot, const std::string& text1, const std::string& text2,
                                           uint32_t value1, uint32_t value2, uint32_t value3, uint32_t value4,
                                           uint32_t value5)
    : NetMessage(nSlot, PayloadSize(text1, text2)), strText1(text1), strText2(text2), nValue1(value1),
      nValue2(value2), nValue3(value3), nValue4(value4), nValue5(value5)
{
    WriteAll();
}
