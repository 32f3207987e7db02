// The one place where the attribute parser and its managers format text:
// through the common bounded formatter, which checks every conversion
// against the arguments passed.
#pragma once

#include <string>
#include <type_traits>

#include "KyvFormat.h"

namespace bute_detail {

template <class T>
auto FormatArg(const T& value)
{
    // The parser's own text type goes in as its characters.
    if constexpr (std::is_class_v<T> && std::is_convertible_v<const T&, const char*>)
        return static_cast<const char*>(value);
    else
        return value;
}

// The format without the old "F" and "N" pointer-size prefixes ("%Fs" is
// "%s"), which the run-time accepted and ignored.
std::string DropFarNearPrefixes(const char* format);

} // namespace bute_detail

template <class... Args>
std::string ButeFormat(const char* format, const Args&... args)
{
    std::string out;
    if (!format)
        return out;
    const std::string plain = bute_detail::DropFarNearPrefixes(format);
    FormatA(out, plain.c_str(), bute_detail::FormatArg(args)...);
    return out;
}
