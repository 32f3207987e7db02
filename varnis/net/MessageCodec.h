// The field codec of the message classes: one Put and one Get per type word,
// so that a message or payload record is written and read by listing its
// fields in wire order:
//
//   Codec::PutFields(buf, nLoginId, strAccount, vServers);
//   Codec::GetFields(buf, nLoginId, strAccount, vServers);
//
// Type words and their C++ forms:
//   u8 u16 i16 u32 i32 f32 u64 i64   uint8_t ... int64_t, float (little-endian)
//   str                              std::string: u16 byte count, the bytes
//   char[N], T[N]                    C arrays: u16 count N, then the elements;
//                                    read: u16 count c, min(c, N) elements
//   u32 xK (K consecutive fields)    std::array<T, K>, or a C array through
//                                    PutRun/GetRun: the elements, no count
//   vector<T>                        std::vector<T>: u16 count, the elements
//   record R                         Put(CPacketBuffer&, const R&) and
//                                    Get(CPacketBuffer&, R&) beside R (found by
//                                    argument-dependent lookup); a record whose
//                                    smallest encoding is known says so with
//                                    `static constexpr size_t kWireMinSize`.
//
// Reading never fails loudly: a field that finds too few bytes keeps its value,
// clears the buffer's valid flag and leaves the read offset alone; reading
// goes on with the next field.
#pragma once

#include "PacketBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Codec {

// --- scalars ---------------------------------------------------------------
inline void Put(CPacketBuffer& b, uint8_t v) { b.AppendU8(v); }
inline void Put(CPacketBuffer& b, int8_t v) { b.AppendU8(uint8_t(v)); }
inline void Put(CPacketBuffer& b, char v) { b.AppendU8(uint8_t(v)); }
inline void Put(CPacketBuffer& b, uint16_t v) { b.AppendU16(v); }
inline void Put(CPacketBuffer& b, int16_t v) { b.AppendU16(uint16_t(v)); }
inline void Put(CPacketBuffer& b, uint32_t v) { b.AppendU32(v); }
inline void Put(CPacketBuffer& b, int32_t v) { b.AppendU32(uint32_t(v)); }
inline void Put(CPacketBuffer& b, uint64_t v) { b.AppendU64(v); }
inline void Put(CPacketBuffer& b, int64_t v) { b.AppendU64(uint64_t(v)); }
inline void Put(CPacketBuffer& b, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    b.AppendU32(bits);
}

namespace detail {
// Reads a little-endian scalar of sizeof(T) bytes when that many remain.
template <class T>
inline void GetScalar(CPacketBuffer& b, T& v)
{
    constexpr int32_t w = int32_t(sizeof(T));
    if (b.Remaining() < w) {
        b.Invalidate();
        return;
    }
    const uint8_t* p = b.ReadPtr();
    if constexpr (w == 1) {
        v = T(p[0]);
    } else if constexpr (w == 2) {
        v = T(LoadLE16(p));
    } else if constexpr (w == 4) {
        const uint32_t bits = LoadLE32(p);
        std::memcpy(&v, &bits, 4);
    } else {
        const uint64_t bits = LoadLE64(p);
        std::memcpy(&v, &bits, 8);
    }
    b.Skip(w);
}
} // namespace detail

inline void Get(CPacketBuffer& b, uint8_t& v) { detail::GetScalar(b, v); }
inline void Get(CPacketBuffer& b, int8_t& v) { detail::GetScalar(b, v); }
inline void Get(CPacketBuffer& b, char& v) { detail::GetScalar(b, v); }
inline void Get(CPacketBuffer& b, uint16_t& v) { detail::GetScalar(b, v); }
inline void Get(CPacketBuffer& b, int16_t& v) { detail::GetScalar(b, v); }
inline void Get(CPacketBuffer& b, uint32_t& v) { detail::GetScalar(b, v); }
inline void Get(CPacketBuffer& b, int32_t& v) { detail::GetScalar(b, v); }
inline void Get(CPacketBuffer& b, uint64_t& v) { detail::GetScalar(b, v); }
inline void Get(CPacketBuffer& b, int64_t& v) { detail::GetScalar(b, v); }
inline void Get(CPacketBuffer& b, float& v) { detail::GetScalar(b, v); }

// --- the text of a fixed character field -------------------------------------------
// A char[N] field keeps all N bytes, so a text that fills it has no
// terminator: read it through here, up to its first zero byte or the end of
// the field.
template <size_t N>
inline std::string_view FieldText(const char (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n])
        ++n;
    return std::string_view(field, n);
}

// --- str ---------------------------------------------------------------------
inline void Put(CPacketBuffer& b, const std::string& s) { b.AppendString(s); }
// The default reading of a text: up to its first zero byte.
inline void Get(CPacketBuffer& b, std::string& s) { b.ReadCString(s); }
// The exact variant, for the messages that keep every byte.
inline void GetExact(CPacketBuffer& b, std::string& s) { b.ReadString(s); }

// --- raw record images (ItemBlock and the like): no prefix ---------------------
inline void PutImage(CPacketBuffer& b, const void* image, size_t size) { b.AppendBytes(image, int32_t(size)); }
// Copies the image only when all of it remains; otherwise reads nothing.
inline bool GetImage(CPacketBuffer& b, void* image, size_t size)
{
    if (b.Remaining() < 0 || size_t(b.Remaining()) < size) {
        b.Invalidate();
        return false;
    }
    b.ReadBytes(image, int32_t(size));
    return true;
}

// --- the smallest encoding of a type, which bounds list counts ---------------------
template <class T, class = void>
struct WireMinSize {
    static constexpr size_t value = 1;
};
template <class T>
struct WireMinSize<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
    static constexpr size_t value = sizeof(T);
};
template <class T>
struct WireMinSize<T, std::void_t<decltype(T::kWireMinSize)>> {
    static constexpr size_t value = T::kWireMinSize;
};
template <>
struct WireMinSize<std::string> {
    static constexpr size_t value = 2;
};
template <class T>
struct WireMinSize<std::vector<T>> {
    static constexpr size_t value = 2;
};
template <class T, size_t N>
struct WireMinSize<T[N]> {
    static constexpr size_t value = 2;
};
template <class T, size_t K>
struct WireMinSize<std::array<T, K>> {
    static constexpr size_t value = K * WireMinSize<T>::value;
};

namespace detail {
// Reads one element of a list and tells whether all of it was there. The
// buffer's flag keeps any earlier failure.
template <class T>
inline bool GetElement(CPacketBuffer& b, T& element)
{
    const bool before = b.IsValid();
    b.SetValid(true);
    Get(b, element);
    const bool complete = b.IsValid();
    b.SetValid(before && complete);
    return complete;
}

template <class T>
inline void GetBytes(CPacketBuffer& b, T* dst, size_t n)
{
    const int32_t remaining = b.Remaining();
    const size_t have = remaining > 0 ? size_t(remaining) : 0;
    if (have < n) {
        b.Invalidate();
        n = have;
    }
    b.ReadBytes(dst, int32_t(n));
}
} // namespace detail

// --- char[N] and T[N]: a count, then the elements --------------------------------
template <class T, size_t N>
inline void Put(CPacketBuffer& b, const T (&a)[N])
{
    static_assert(N <= 0xFFFF, "a fixed array's count is a u16");
    b.AppendU16(uint16_t(N));
    if constexpr (sizeof(T) == 1 && std::is_arithmetic_v<T>) {
        b.AppendBytes(a, int32_t(N));
    } else {
        for (const T& e : a)
            Put(b, e);
    }
}

// Reads the count c and then min(c, N) elements into the first positions; the
// others keep their values. Surplus elements of a T[N] are read past, so the
// next field starts where the sender's array ended; the surplus of a char[N]
// stays in the stream. A count that runs past the payload leaves the buffer
// invalid, as any short message does.
template <class T, size_t N>
inline void Get(CPacketBuffer& b, T (&a)[N])
{
    uint16_t count = 0;
    Get(b, count);
    const size_t n = count < N ? count : N;
    if constexpr (sizeof(T) == 1 && std::is_arithmetic_v<T>) {
        detail::GetBytes(b, a, n);
        if constexpr (!std::is_same_v<T, char>) {
            if (count > N) {
                const int32_t remaining = b.Remaining();
                const size_t have = remaining > 0 ? size_t(remaining) : 0;
                const size_t surplus = count - N;
                if (have < surplus)
                    b.Invalidate();
                b.Skip(int32_t(have < surplus ? have : surplus));
            }
        }
    } else {
        for (size_t i = 0; i < n; ++i)
            Get(b, a[i]);
        for (size_t i = N; i < count; ++i) {
            if (b.Remaining() <= 0) {
                b.Invalidate();
                break;
            }
            T surplus{};
            Get(b, surplus);
        }
    }
}

// Writes a char[N] field from a text: count N, the text, zero bytes to N.
// Longer texts are cut at N bytes.
inline void PutChars(CPacketBuffer& b, const char* text, size_t n)
{
    if (n > 0xFFFF)
        n = 0xFFFF;
    size_t len = 0;
    while (len < n && text && text[len])
        ++len;
    b.AppendU16(uint16_t(n));
    b.AppendBytes(text, int32_t(len));
    static const uint8_t zeros[64] = {};
    for (size_t left = n - len; left;) {
        const size_t step = left < sizeof(zeros) ? left : sizeof(zeros);
        b.AppendBytes(zeros, int32_t(step));
        left -= step;
    }
}

// --- u32 xK: K consecutive fields, no count -----------------------------------------
template <class T, size_t K>
inline void Put(CPacketBuffer& b, const std::array<T, K>& a)
{
    for (const T& e : a)
        Put(b, e);
}
template <class T, size_t K>
inline void Get(CPacketBuffer& b, std::array<T, K>& a)
{
    for (T& e : a)
        Get(b, e);
}

// The same for a record member declared as a plain array (record images keep
// C arrays): K consecutive fields, no count.
template <class T, size_t K>
inline void PutRun(CPacketBuffer& b, const T (&a)[K])
{
    for (const T& e : a)
        Put(b, e);
}
template <class T, size_t K>
inline void GetRun(CPacketBuffer& b, T (&a)[K])
{
    for (T& e : a)
        Get(b, e);
}

// --- vector<T>: a count, then the elements ------------------------------------
// A list longer than a u16 count can say is sent with its first 65535 elements,
// so that the count always matches what follows.
template <class T>
inline void Put(CPacketBuffer& b, const std::vector<T>& v)
{
    const size_t n = v.size() < 0xFFFF ? v.size() : 0xFFFF;
    b.AppendU16(uint16_t(n));
    for (size_t i = 0; i < n; ++i)
        Put(b, v[i]);
}

// The count is bounded by what the remaining bytes can hold before anything
// is allocated; reading stops at the first element the payload cannot fill
// (that element keeps what was read of it, the rest zeroed).
template <class T>
inline void Get(CPacketBuffer& b, std::vector<T>& v)
{
    v.clear();
    uint16_t count = 0;
    Get(b, count);
    if (count == 0)
        return;
    constexpr size_t minSize = WireMinSize<T>::value ? WireMinSize<T>::value : 1;
    const int32_t remaining = b.Remaining();
    const size_t fits = remaining > 0 ? size_t(remaining) / minSize : 0;
    if (fits < count)
        b.Invalidate();
    // At most one element beyond what fits: the one the payload cuts short.
    v.reserve(fits < count ? fits + 1 : count);
    for (size_t i = 0; i < count; ++i) {
        if (b.Remaining() <= 0) {
            b.Invalidate();
            break;
        }
        v.emplace_back();
        if (!detail::GetElement(b, v.back()))
            break;
    }
}

// --- whole field lists ----------------------------------------------------------
template <class... F>
inline void PutFields(CPacketBuffer& b, const F&... fields)
{
    (Put(b, fields), ...);
}
template <class... F>
inline void GetFields(CPacketBuffer& b, F&... fields)
{
    (Get(b, fields), ...);
}

} // namespace Codec
