// The attribute parser's text type: length and capacity sit in front of the
// characters in one heap block, and an empty text owns no block at all.
#pragma once

#include <cstdint>
#include <string>

#include "ButeMgrFormat.h"

class CButeString {
public:
    CButeString() = default;
    CButeString(const char* text) { Assign(text); }
    CButeString(const CButeString& other) { Assign(other.c_str()); }
    CButeString(CButeString&& other) noexcept : m_pBlock(other.m_pBlock) { other.m_pBlock = nullptr; }
    ~CButeString() { Free(); }

    CButeString& operator=(const CButeString& other)
    {
        if (this != &other)
            Assign(other.c_str());
        return *this;
    }
    CButeString& operator=(CButeString&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_pBlock = other.m_pBlock;
            other.m_pBlock = nullptr;
        }
        return *this;
    }
    CButeString& operator=(const char* text)
    {
        Assign(text);
        return *this;
    }

    // A null text empties the string. A text that overlaps this one is safe.
    void Assign(const char* text);
    void Assign(const char* text, uint32_t length);
    // Makes room for 'capacity' bytes (terminator included). False when the
    // allocation failed; the text is then unchanged.
    bool Reserve(uint32_t capacity);
    // A writable buffer of n characters and a terminator; null when no room
    // could be made. ReleaseBuffer takes the new length from the terminator.
    char* GetBuffer(uint32_t n);
    void ReleaseBuffer();
    // Keeps at most capacity - 1 characters in a block of that capacity;
    // 0 frees the block.
    void Truncate(uint32_t capacity);
    void Free();

    // Replaces every occurrence of 'pattern' by 'with'; the number replaced.
    int Replace(const char* pattern, const char* with);

    // Formats through the module's bounded, argument-checked formatter.
    // Returns the length of the result.
    template <class... Args>
    int Format(const char* format, const Args&... args)
    {
        const std::string text = ButeFormat(format, args...);
        Assign(text.c_str(), static_cast<uint32_t>(text.size()));
        return static_cast<int>(GetLength());
    }

    const char* c_str() const { return m_pBlock ? Chars() : ""; }
    operator const char*() const { return c_str(); }
    uint32_t GetLength() const { return m_pBlock ? m_pBlock->length : 0; }
    uint32_t GetCapacity() const { return m_pBlock ? m_pBlock->capacity : 0; }
    bool IsEmpty() const { return GetLength() == 0; }

private:
    struct Block {
        uint32_t length;
        uint32_t capacity;
    };
    char* Chars() const { return reinterpret_cast<char*>(m_pBlock + 1); }

    Block* m_pBlock = nullptr;
};
