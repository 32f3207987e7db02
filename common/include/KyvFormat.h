// printf-style formatting with the Windows C run-time's meanings, checked
// against the arguments actually passed.
//
// Formats come from code, string tables, data tables and the network, so no
// conversion may ever read an argument that is not there: every argument is
// packed with its type (KyvFormatArg) and the non-template core walks the
// format against that list. A conversion whose argument is missing or of the
// wrong kind is copied to the output as text; its argument, when there is
// one, is used up all the same, so later conversions keep their places.
//
// Meanings, as the Windows run-time gives them:
//   %s  %c   a string / character of the format's own width (wide in FormatW)
//   %hs %hc  always narrow;   %ls %lc %ws %wc  always wide
//   %S  %C   the other width
//   %d %i %u %o %x %X  32-bit; h 16-bit, hh 8-bit, l 32-bit (Windows long),
//                      ll / I64 / j 64-bit, I32 32-bit, I / z / t pointer-sized
//   %e %E %f %F %g %G %a %A  double (L is double too)
//   %p  the pointer as upper-case hexadecimal digits
//   %n  never written (left as text)
// Output is bounded: the result is cut, never refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// One argument of a formatting call, with its kind.
struct KyvFormatArg {
    enum Kind : uint8_t { kSigned, kUnsigned, kDouble, kStringA, kStringW, kPointer };
    Kind kind;
    union {
        int64_t i;
        uint64_t u;
        double d;
        const char* s;
        const char16_t* w;
        const void* p;
    };

    template <typename T>
    static KyvFormatArg Make(const T& value)
    {
        KyvFormatArg a;
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<U, bool>) {
            a.kind = kSigned;
            a.i = value ? 1 : 0;
        } else if constexpr (std::is_enum_v<U>) {
            using Under = std::underlying_type_t<U>;
            return Make(static_cast<Under>(value));
        } else if constexpr (std::is_same_v<U, char16_t> || std::is_same_v<U, char32_t> ||
                             std::is_same_v<U, wchar_t> || std::is_same_v<U, char8_t>) {
            a.kind = kUnsigned;
            a.u = static_cast<uint64_t>(value);
        } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
            a.kind = kSigned;
            a.i = static_cast<int64_t>(value);
        } else if constexpr (std::is_integral_v<U>) {
            a.kind = kUnsigned;
            a.u = static_cast<uint64_t>(value);
        } else if constexpr (std::is_floating_point_v<U>) {
            a.kind = kDouble;
            a.d = static_cast<double>(value);
        } else if constexpr (std::is_same_v<U, std::string>) {
            a.kind = kStringA;
            a.s = value.c_str();
        } else if constexpr (std::is_same_v<U, std::u16string>) {
            a.kind = kStringW;
            a.w = value.c_str();
        } else if constexpr (std::is_array_v<U>) {
            return Make(static_cast<const std::remove_extent_t<U>*>(value));
        } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
            a.kind = kPointer;
            a.p = nullptr;
        } else if constexpr (std::is_pointer_v<U>) {
            using P = std::remove_cv_t<std::remove_pointer_t<U>>;
            if constexpr (std::is_same_v<P, char> || std::is_same_v<P, signed char> ||
                          std::is_same_v<P, unsigned char>) {
                a.kind = kStringA;
                a.s = reinterpret_cast<const char*>(value);
            } else if constexpr (std::is_same_v<P, char16_t>) {
                a.kind = kStringW;
                a.w = value;
            } else {
                a.kind = kPointer;
                a.p = reinterpret_cast<const void*>(value);
            }
        } else {
            static_assert(sizeof(T) == 0, "this type cannot be formatted");
        }
        return a;
    }
};

// Size of the formatting buffers: results hold at most 10,239 units.
constexpr size_t KYV_FORMAT_BUFFER_SIZE = 10240;

// The non-template cores. Write at most capacity - 1 units and a terminator
// into buffer (nothing when capacity is 0); return the units written.
size_t KyvFormatToBufferA(char* buffer, size_t capacity, const char* format, const KyvFormatArg* args,
                          size_t argCount);
size_t KyvFormatToBufferW(char16_t* buffer, size_t capacity, const char16_t* format,
                          const KyvFormatArg* args, size_t argCount);

// FormatA/FormatW through the module's format buffer (one per thread).
void FormatArgsA(std::string& out, const char* format, const KyvFormatArg* args, size_t argCount);
void FormatArgsW(std::u16string& out, const char16_t* format, const KyvFormatArg* args,
                 size_t argCount);

template <typename... Args>
void FormatA(std::string& out, const char* format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        FormatArgsA(out, format, nullptr, 0);
    } else {
        const KyvFormatArg packed[] = {KyvFormatArg::Make(args)...};
        FormatArgsA(out, format, packed, sizeof...(Args));
    }
}

template <typename... Args>
void FormatW(std::u16string& out, const char16_t* format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        FormatArgsW(out, format, nullptr, 0);
    } else {
        const KyvFormatArg packed[] = {KyvFormatArg::Make(args)...};
        FormatArgsW(out, format, packed, sizeof...(Args));
    }
}

// Bounded formatting into a caller's buffer of the given capacity (the
// fixed-size buffers of records, messages and log lines).
template <typename... Args>
size_t FormatToBufferA(char* buffer, size_t capacity, const char* format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return KyvFormatToBufferA(buffer, capacity, format, nullptr, 0);
    } else {
        const KyvFormatArg packed[] = {KyvFormatArg::Make(args)...};
        return KyvFormatToBufferA(buffer, capacity, format, packed, sizeof...(Args));
    }
}

template <typename... Args>
size_t FormatToBufferW(char16_t* buffer, size_t capacity, const char16_t* format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return KyvFormatToBufferW(buffer, capacity, format, nullptr, 0);
    } else {
        const KyvFormatArg packed[] = {KyvFormatArg::Make(args)...};
        return KyvFormatToBufferW(buffer, capacity, format, packed, sizeof...(Args));
    }
}
