// The records of a client effect group: the typed properties of an effect
// key, as they are shared with the effect module, and the key itself with
// the defaults of its base properties.
#pragma once

#include <cstddef>
#include <cstdint>

struct FxTypeEntry;
class FxProps;

struct FxPropRecord {
    static constexpr size_t kNameSize = 128;
    static constexpr size_t kValueSize = 128;

    char m_szName[kNameSize];
    uint32_t m_nType; // 0, 3 and 7: the value is text
    union {
        char m_szText[kValueSize];
        float m_fValue;
        uint8_t m_Bytes[kValueSize];
    };

    // The decimal integer at the start of the first comma-separated field of
    // the value text (leading commas skipped, blanks part of the field): 0
    // without digits or without a field; digits past the 32-bit range
    // saturate. A text without a terminator ends with the value's bytes.
    int32_t GetFirstInt() const;
};
static_assert(sizeof(FxPropRecord) == 260);

struct FxKeyRecord {
    FxKeyRecord();

    const FxTypeEntry* m_pFxType;
    FxProps* m_pProps;
    uint32_t m_nId;
    float m_tmStart;
    float m_tmEnd;
    uint8_t m_bLinked;
    uint32_t m_nLinkId;
    char m_szLinkNode[32];
    // Set by the group loader: the key runs the whole length of its group.
    uint8_t m_bSpansGroup = 0;

    // The base properties, as the property list sets them.
    float m_fMaxStartOffset;
    bool m_bRandomStartOffset;
    bool m_bSmoothShutDown;
    int32_t m_nDetailLevel;
    float m_fStartOffsetInterval;
    bool m_bGore;
    bool m_bDisableAtDist;
    float m_fVisibleDistance;
};
