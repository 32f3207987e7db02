#include "FxRecords.h"

#include <cstring>

// Only the base properties get their defaults; the key reader and the
// property parser set the rest of the key.
FxKeyRecord::FxKeyRecord()
    : m_fMaxStartOffset(0.0f),
      m_bRandomStartOffset(false),
      m_bSmoothShutDown(true),
      m_nDetailLevel(0),
      m_fStartOffsetInterval(0.0f),
      m_bGore(false),
      m_bDisableAtDist(false),
      m_fVisibleDistance(0.0f)
{
}

int32_t FxPropRecord::GetFirstInt() const
{
    const char* text = m_szText;
    const char* end = text + strnlen(text, kValueSize);
    while (text < end && *text == ',')
        ++text;
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (text < end && isSpace(*text))
        ++text;
    bool negative = false;
    if (text < end && (*text == '+' || *text == '-'))
        negative = *text++ == '-';
    // Accumulated as a negative number so that INT32_MIN itself fits.
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t(INT32_MAX) + 1;
    for (; text < end && *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        return int32_t(-value);
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}
