// A gift to a friend. The request's two texts and five values go out in an
// order of their own: the second text, the first, then V3, V4, V1, V2, V5.
#pragma once

#include "NetMessage.h"

#include <cstdint>
#include <string>

class FriendLargessRequest final : public NetMessage<FriendLargessRequest, 201> {
public:
    // The values as the request carries them, in the request's order.
    FriendLargessRequest(int32_t nSlot, const std::string& text1, const std::string& text2, uint32_t value1,
                         uint32_t value2, uint32_t value3, uint32_t value4, uint32_t value5);

    std::string strText1;
    std::string strText2;
    uint32_t nValue1 = 0;
    uint32_t nValue2 = 0;
    uint32_t nValue3 = 0;
    uint32_t nValue4 = 0;
    uint32_t nValue5 = 0;
    KYV_NET_FIELDS(strText2, strText1, nValue3, nValue4, nValue1, nValue2, nValue5)
};
