// Lists whose count travels as a 32-bit word of its own rather than as the
// codec's u16 list count (a few item, buff and shop messages).
#pragma once

#include "MessageCodec.h"

#include <cstdint>
#include <vector>

namespace Codec {

// Reads `count` records into `v` (emptied first). A count that the remaining
// bytes cannot hold clears the valid flag, and only the records the payload
// really carries are made: a hostile count never sizes an allocation, and no
// all-zero record stands in for one that was never sent. A zero or negative
// (signed) count reads nothing.
template <class T>
inline void GetCountedRecords(CPacketBuffer& b, int64_t count, std::vector<T>& v)
{
    v.clear();
    if (count <= 0)
        return;
    constexpr size_t minSize = WireMinSize<T>::value ? WireMinSize<T>::value : 1;
    const int32_t remaining = b.Remaining();
    const size_t fits = remaining > 0 ? size_t(remaining) / minSize : 0;
    if (fits < uint64_t(count))
        b.Invalidate();
    const size_t n = fits < uint64_t(count) ? fits : size_t(count);
    v.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (b.Remaining() <= 0) {
            b.Invalidate();
            break;
        }
        v.emplace_back();
        // A record the payload cuts short keeps what was read of it; reading
        // stops there, as for the codec's own lists.
        if (!detail::GetElement(b, v.back()))
            break;
    }
}

} // namespace Codec
