// Payload records and message classes list their fields once, in wire order,
// with KYV_NET_FIELDS; the codec then writes and reads them field by field:
//
//   struct TitleEntry {
//       uint32_t nTitleId = 0;
//       uint8_t byState = 0;
//       KYV_NET_FIELDS(nTitleId, byState)
//   };
//
// A record declared this way is a "record R" type word of the codec: it can sit
// inside other records, fixed arrays and lists.
#pragma once

#include "MessageCodec.h"

#define KYV_NET_FIELDS(...)                                                                        \
    template <class Fn>                                                                            \
    void VisitFields(Fn&& fn)                                                                      \
    {                                                                                              \
        fn(__VA_ARGS__);                                                                           \
    }                                                                                              \
    template <class Fn>                                                                            \
    void VisitFields(Fn&& fn) const                                                                \
    {                                                                                              \
        fn(__VA_ARGS__);                                                                           \
    }

template <class R>
concept NetRecord = requires(R& r) { r.VisitFields([](auto&...) {}); };

template <NetRecord R>
inline void Put(CPacketBuffer& b, const R& r)
{
    r.VisitFields([&b](const auto&... f) { Codec::PutFields(b, f...); });
}

template <NetRecord R>
inline void Get(CPacketBuffer& b, R& r)
{
    r.VisitFields([&b](auto&... f) { Codec::GetFields(b, f...); });
}
