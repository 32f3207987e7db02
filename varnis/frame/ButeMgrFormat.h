// The one place where the attribute parser and its managers format text.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

namespace bute_detail {

template <class T>
auto FormatArg(const T& value)
{
    if constexpr (std::is_convertible_v<const T&, const char*> && !std::is_arithmetic_v<T>)
        return static_cast<const char*>(value);
    else
        return value;
}

} // namespace bute_detail

// Formats with the Windows run-time's meanings into a string of any length.
template <class... Args>
std::string ButeFormat(const char* format, const Args&... args)
{
    if (!format)
        return {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    const int needed = std::snprintf(nullptr, 0, format, bute_detail::FormatArg(args)...);
    if (needed <= 0)
        return {};
    std::string out(static_cast<size_t>(needed), '\0');
    std::snprintf(out.data(), out.size() + 1, format, bute_detail::FormatArg(args)...);
#pragma GCC diagnostic pop
    return out;
}
