// Reads a game file whole through the engine's file interface. A packed file
// (5-byte signature, 12-byte header, then LZO1X data enciphered with RC4) is
// handed back unpacked; any other file as it is. Both modules compile
// PackedFileReader.cpp: each opens files through its own client interface,
// the global below, which each module defines and binds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ILTClient;

extern ILTClient* g_pLTClient;

// Packed file layout.
constexpr uint8_t PACKED_FILE_SIGNATURE[5] = {0xFD, 0xCA, 0x21, 0x21, 0x00};
constexpr uint32_t PACKED_FILE_HEADER_SIZE = 12;
constexpr uint32_t PACKED_FILE_SIZE_OFFSET = 8;
// The largest unpacked size the reader allocates.
constexpr uint32_t PACKED_FILE_MAX_UNPACKED = 256u * 1024u * 1024u;

class CPackedFileReader {
public:
    // A null name gives an empty one. Files are opened through `client`
    // (the module's client interface when null).
    explicit CPackedFileReader(const char* fileName, ILTClient* client = nullptr);

    // True with the contents (from malloc: the caller frees them) and their
    // size; true with size 0 and no contents for an empty file; false with
    // size 0 when the file is missing, unreadable or damaged.
    bool Read(uint8_t** contents, uint32_t* size);

    // The unpacking step alone, on a whole file held in a malloc block that it
    // takes over: the same results as Read.
    static bool Unpack(uint8_t* file, uint32_t fileSize, uint8_t** contents, uint32_t* size);

    // The RC4 key of packed files: a setting of the module, by default the
    // key the game's files are made with. 1 to 256 bytes; false otherwise.
    static bool SetKey(const uint8_t* key, size_t length);
    static void ResetKey();
    static const uint8_t* GetKey(size_t* length);

private:
    std::string m_strFileName;
    ILTClient* m_pClient;
};
