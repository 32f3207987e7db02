// Finds copies of a secret left in memory that the code gives back. While a
// watch lives, every block that its thread frees through operator delete is
// searched for the secret just before it goes, so a test sees whether the
// code under test wiped its strings and buffers without reading freed
// memory; it also counts the bytes the thread keeps. A program that uses
// it links kyv_freed_secret_watch, which watches through AddressSanitizer's
// allocation hooks in a sanitizer build (every block, malloc's too), and
// otherwise replaces the program's operator new and delete with ones on
// malloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CFreedSecretWatch {
public:
    // Watches the calling thread's frees until destroyed; an empty secret
    // matches nothing. A block holds the secret when it holds all of it but
    // its first byte (which an emptied string overwrites).
    explicit CFreedSecretWatch(std::string_view secret);
    ~CFreedSecretWatch();
    CFreedSecretWatch(const CFreedSecretWatch&) = delete;
    CFreedSecretWatch& operator=(const CFreedSecretWatch&) = delete;

    // Blocks freed on the thread while watching, and those of them that
    // still held the secret.
    size_t BlocksFreed() const { return m_nFreed; }
    size_t BlocksHoldingTheSecret() const { return m_nHolding; }
    // The bytes the thread took from the heap while watching, less those it
    // gave back (also of blocks taken before): what it keeps.
    int64_t BytesKept() const { return m_nBytesKept; }

    // Called as the thread takes and gives back a block.
    void Taken(size_t size);
    void Check(const void* block, size_t size);

private:
    std::string m_Secret;
    CFreedSecretWatch* m_pOuter = nullptr;
    size_t m_nFreed = 0;
    size_t m_nHolding = 0;
    int64_t m_nBytesKept = 0;
};

// True when the bytes hold the secret anywhere.
bool HoldsSecret(const void* bytes, size_t size, std::string_view secret);
