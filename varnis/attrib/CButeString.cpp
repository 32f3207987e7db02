/*
 * Keeps text in one malloc'd block, a length and capacity header followed by the characters, and
 * owns that block alone. Capacity counts the terminator, so a block of capacity 8 holds at most 7
 * characters. Operations that need another block fill it first and free the old one last, so a
 * failed allocation leaves the old text as it was. Clearing the text gives the block up
 * altogether, which is why the methods test for a null block. A separate helper cleans printf
 * formats before use.
 */
#include "CButeString.h"

#include <cstdlib>
#include <cstring>

namespace {

void* AllocBlock(size_t size)
{
    return size ? std::malloc(size) : nullptr;
}

} // namespace

void CButeString::Assign(const char* text)
{
    if (!text) {
        Free();
        return;
    }
    Assign(text, static_cast<uint32_t>(std::strlen(text)));
}

// Reuses the block when text and terminator fit, otherwise builds an exact-size one. Null or
// zero-length text frees the block.
void CButeString::Assign(const char* text, uint32_t length)
{
    if (!text || length == 0) {
        Free();
        return;
    }
    // The text may live inside our own block: copy it before a new block
    // replaces the old one.
    if (m_pBlock && length < m_pBlock->capacity) {
        // The source may overlap the destination here, which memcpy does not allow.
        std::memmove(Chars(), text, length);
        Chars()[length] = '\0';
        m_pBlock->length = length;
        return;
    }
    Block* block = static_cast<Block*>(AllocBlock(sizeof(Block) + size_t(length) + 1));
    if (!block)
        return;
    block->length = length;
    block->capacity = length + 1;
    char* chars = reinterpret_cast<char*>(block + 1);
    std::memcpy(chars, text, length);
    chars[length] = '\0';
    Free();
    m_pBlock = block;
}

// Only ever grows the block, and keeps the text. False means the allocation failed.
bool CButeString::Reserve(uint32_t capacity)
{
    if (capacity == 0 || (m_pBlock && m_pBlock->capacity >= capacity))
        return true;
    Block* block = static_cast<Block*>(AllocBlock(sizeof(Block) + size_t(capacity)));
    if (!block)
        return false;
    const uint32_t length = GetLength();
    char* chars = reinterpret_cast<char*>(block + 1);
    if (length)
        std::memcpy(chars, Chars(), length);
    chars[length] = '\0';
    block->length = length;
    block->capacity = capacity;
    Free();
    m_pBlock = block;
    return true;
}

char* CButeString::GetBuffer(uint32_t n)
{
    // At UINT32_MAX, n + 1 would wrap to 0 and Reserve(0) would report success without making
    // room.
    if (n == UINT32_MAX || !Reserve(n + 1))
        return nullptr;
    return Chars();
}

void CButeString::ReleaseBuffer()
{
    if (!m_pBlock)
        return;
    char* chars = Chars();
    // The caller may have filled the whole buffer, so the last byte is forced to zero to stop
    // strlen inside the block.
    chars[m_pBlock->capacity - 1] = '\0';
    m_pBlock->length = static_cast<uint32_t>(std::strlen(chars));
}

// Sets the capacity exactly, terminator included: "abcdef" cut to capacity 4 becomes "abc".
void CButeString::Truncate(uint32_t capacity)
{
    if (capacity == 0) {
        Free();
        return;
    }
    if (!m_pBlock) {
        Reserve(capacity);
        return;
    }
    Block* block = static_cast<Block*>(AllocBlock(sizeof(Block) + size_t(capacity)));
    if (!block)
        return;
    const uint32_t keep = m_pBlock->length < capacity ? m_pBlock->length : capacity - 1;
    char* chars = reinterpret_cast<char*>(block + 1);
    std::memcpy(chars, Chars(), keep);
    chars[keep] = '\0';
    block->length = keep;
    block->capacity = capacity;
    Free();
    m_pBlock = block;
}

void CButeString::Free()
{
    std::free(m_pBlock);
    m_pBlock = nullptr;
}

// Scanning resumes after each match in the source, so inserted text is never searched again: "a"
// to "aa" in "aba" gives "aabaa" and returns 2.
int CButeString::Replace(const char* pattern, const char* with)
{
    if (!pattern || !*pattern || IsEmpty())
        return 0;
    if (!with)
        with = "";
    const std::string_view from(pattern);
    const std::string_view source(c_str(), GetLength());
    // The result is built apart because source, and perhaps the arguments, view the current block.
    std::string out;
    int count = 0;
    size_t pos = 0;
    for (;;) {
        const size_t hit = source.find(from, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(source, pos, hit - pos);
        out.append(with);
        pos = hit + from.size();
        ++count;
    }
    if (count == 0)
        return 0;
    out.append(source, pos, std::string_view::npos);
    Assign(out.c_str(), static_cast<uint32_t>(out.size()));
    return count;
}

// Walks each conversion in printf order, flags, width, precision, then the prefix: "%-8Fs" becomes
// "%-8s", while an F that ends the format stays a conversion.
std::string bute_detail::DropFarNearPrefixes(const char* format)
{
    std::string out;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        // strchr also matches the terminator, so *p is tested first to keep the loop from running
        // past the end.
        while (*p && std::strchr("-+ #0", *p))
            out += *p++;
        while (*p == '*' || (*p >= '0' && *p <= '9'))
            out += *p++;
        if (*p == '.') {
            out += *p++;
            while (*p == '*' || (*p >= '0' && *p <= '9'))
                out += *p++;
        }
        // A prefix only when a size prefix or a conversion follows it.
        if ((*p == 'F' || *p == 'N') && p[1] && std::strchr("hlLIwcCdiouxXeEfgGnpsS", p[1]))
            ++p;
    }
    return out;
}
