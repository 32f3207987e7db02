// Inside the attribute parser: its input sources and the characters of the
// attribute language. The parser pulls its input in chunks of up to 255
// bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>

// Gives the parser one Read call over three byte sources: a block of memory, a C file or a C++
// stream. Read fills the buffer with up to size bytes and returns how many it stored, 0 once
// nothing is left. Each source borrows what it reads from, so the owner must keep that alive and
// close it.
class ButeInput {
public:
    virtual ~ButeInput() = default;
    virtual size_t Read(char* buffer, size_t size) = 0;
};

namespace bute_detail {

class MemoryInput final : public ButeInput {
public:
    MemoryInput(const char* bytes, size_t size) : m_pBytes(bytes), m_size(size) {}
    size_t Read(char* buffer, size_t size) override
    {
        // m_pos stays at or below m_size, so the subtraction cannot wrap. A 600-byte block read
        // 255 at a time gives 255, 255, 90, then 0.
        const size_t n = std::min(size, m_size - m_pos);
        if (n)
            std::memcpy(buffer, m_pBytes + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    const char* m_pBytes;
    size_t m_size;
    size_t m_pos = 0;
};

class FileInput final : public ButeInput {
public:
    explicit FileInput(FILE* file) : m_pFile(file) {}
    size_t Read(char* buffer, size_t size) override { return std::fread(buffer, 1, size, m_pFile); }

private:
    FILE* m_pFile;
};

class StreamInput final : public ButeInput {
public:
    explicit StreamInput(std::istream& stream) : m_stream(stream) {}
    size_t Read(char* buffer, size_t size) override
    {
        if (!m_stream)
            return 0;
        m_stream.read(buffer, static_cast<std::streamsize>(size));
        // A short last read sets the stream's fail state but still delivers gcount() bytes; the
        // next call then returns 0.
        return static_cast<size_t>(m_stream.gcount());
    }

private:
    std::istream& m_stream;
};

inline bool IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}
inline bool IsLetter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsNameChar(uint8_t c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

} // namespace bute_detail
