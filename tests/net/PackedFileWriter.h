// Test-only writer of packed files: LZO1X-1, then RC4 under the given key,
// behind the 12-byte header. Used to build fixtures for the reader.
#pragma once

#include "PackedFileReader.h"
#include "KyvText.h"

#include <lzo/lzo1x.h>

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> LzoCompress(const std::vector<uint8_t>& plain)
{
    lzo_init();
    std::vector<uint8_t> out(plain.size() + plain.size() / 16 + 64 + 3);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint outLength = 0;
    lzo1x_1_compress(plain.data(), plain.size(), out.data(), &outLength, work.data());
    out.resize(outLength);
    return out;
}

// unpackedSize: what the header claims (the real size by default).
inline std::vector<uint8_t> WritePackedFile(const std::vector<uint8_t>& plain, int64_t unpackedSize = -1,
                                            const uint8_t* key = nullptr, size_t keyLength = 0)
{
    if (!key)
        key = CPackedFileReader::GetKey(&keyLength);
    std::vector<uint8_t> body = LzoCompress(plain);
    Rc4Crypt(key, keyLength, body.data(), body.size());
    const uint32_t size = uint32_t(unpackedSize < 0 ? int64_t(plain.size()) : unpackedSize);
    std::vector<uint8_t> file(PACKED_FILE_HEADER_SIZE + body.size());
    for (size_t i = 0; i < sizeof(PACKED_FILE_SIGNATURE); ++i)
        file[i] = PACKED_FILE_SIGNATURE[i];
    file[5] = 0xAA; // bytes 5 to 7 are never read
    file[6] = 0xBB;
    file[7] = 0xCC;
    for (size_t i = 0; i < 4; ++i)
        file[PACKED_FILE_SIZE_OFFSET + i] = uint8_t(size >> (8 * i));
    for (size_t i = 0; i < body.size(); ++i)
        file[PACKED_FILE_HEADER_SIZE + i] = body[i];
    return file;
}
