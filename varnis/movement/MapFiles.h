// Reading the map files of the path finders: each is read whole into one
// block, and its little-endian fields are read from the block wherever they
// lie (sections of a file need not be aligned).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

// A file's bytes, owned.
class CFileBlock {
public:
    uint8_t* Data() { return m_pData.get(); }
    const uint8_t* Data() const { return m_pData.get(); }
    size_t Size() const { return m_nSize; }
    // A block of the size, uninitialised; false when there is no memory.
    bool Allocate(size_t size);
    // Hands the bytes over; the block is empty afterwards.
    std::unique_ptr<uint8_t[]> Release()
    {
        m_nSize = 0;
        return std::move(m_pData);
    }

private:
    std::unique_ptr<uint8_t[]> m_pData;
    size_t m_nSize = 0;
};

enum class EFileRead {
    kRead,
    kCannotOpen,
    kFailed, // opened, but not read whole (or no memory)
};

// Through the engine's file access (ILTServer::OpenFile).
EFileRead ReadEngineFile(const char* path, CFileBlock& block);
// Through the game folder's file access, in binary mode.
EFileRead ReadGameFile(const char* path, CFileBlock& block);

inline uint16_t LoadFileU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t LoadFileU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline float LoadFileF32(const uint8_t* p)
{
    const uint32_t bits = LoadFileU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A fixed text field of a record, up to its terminator or its end.
inline std::string_view BoundedText(const char* field, size_t size)
{
    return std::string_view(field, strnlen(field, size));
}
