#include "PackedFileReader.h"

#include "KyvText.h"
#include "iltclient.h"
#include "iltstream.h"

#include <lzo/lzo1x.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The key the game's packed files are made with.
constexpr uint8_t kDefaultKey[15] = {0x3E, 0x71, 0xA9, 0x04, 0x2B, 0xD8, 0x5F, 0x1C,
                                     0x6E, 0x93, 0xB7, 0xA0, 0xD2, 0x4C, 0x58};

struct KeySetting {
    uint8_t bytes[256];
    size_t length;
};

KeySetting& Key()
{
    static KeySetting key = [] {
        KeySetting k{};
        std::memcpy(k.bytes, kDefaultKey, sizeof(kDefaultKey));
        k.length = sizeof(kDefaultKey);
        return k;
    }();
    return key;
}

bool LzoReady()
{
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// LZO1X writes at most 255 bytes of output per input byte (a run-length byte
// of zero adds 255 to a match), plus a little for the final match; a header
// that claims more cannot be true and is refused before anything is allocated.
constexpr uint64_t kMaxLzoRatio = 256;
constexpr uint64_t kMaxLzoSlack = 1024;

uint32_t LoadSize(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

CPackedFileReader::CPackedFileReader(const char* fileName, ILTClient* client)
    : m_strFileName(fileName ? fileName : "")
    , m_pClient(client)
{
}

bool CPackedFileReader::SetKey(const uint8_t* key, size_t length)
{
    if (!key || length == 0 || length > sizeof(KeySetting::bytes))
        return false;
    KeySetting& setting = Key();
    std::memcpy(setting.bytes, key, length);
    setting.length = length;
    return true;
}

void CPackedFileReader::ResetKey()
{
    SetKey(kDefaultKey, sizeof(kDefaultKey));
}

const uint8_t* CPackedFileReader::GetKey(size_t* length)
{
    if (length)
        *length = Key().length;
    return Key().bytes;
}

bool CPackedFileReader::Read(uint8_t** contents, uint32_t* size)
{
    *contents = nullptr;
    *size = 0;
    // The module's interface is looked up now: its holder is filled only once
    // the engine has bound the module.
    ILTClient* client = m_pClient ? m_pClient : g_pLTClient;
    if (!client)
        return false;
    ILTStream* stream = nullptr;
    if (client->OpenFile(m_strFileName.c_str(), &stream) != LT_OK || !stream)
        return false;
    uint32_t length = 0;
    if (stream->GetLen(&length) != LT_OK) {
        stream->Release();
        return false;
    }
    if (length == 0) {
        stream->Release();
        return true;
    }
    auto* file = static_cast<uint8_t*>(std::calloc(length, 1));
    if (!file) {
        stream->Release();
        return false;
    }
    const LTRESULT result = stream->Read(file, length);
    stream->Release();
    if (result != LT_OK) {
        std::free(file);
        return false;
    }
    return Unpack(file, length, contents, size);
}

bool CPackedFileReader::Unpack(uint8_t* file, uint32_t fileSize, uint8_t** contents, uint32_t* size)
{
    *contents = nullptr;
    *size = 0;
    // Shorter than the signature: a plain file.
    if (fileSize < sizeof(PACKED_FILE_SIGNATURE) ||
        std::memcmp(file, PACKED_FILE_SIGNATURE, sizeof(PACKED_FILE_SIGNATURE)) != 0) {
        *contents = file;
        *size = fileSize;
        return true;
    }
    if (fileSize < PACKED_FILE_HEADER_SIZE || !LzoReady()) {
        std::free(file);
        return false;
    }
    const uint32_t unpackedSize = LoadSize(file + PACKED_FILE_SIZE_OFFSET);
    const uint32_t packedSize = fileSize - PACKED_FILE_HEADER_SIZE;
    if (unpackedSize > PACKED_FILE_MAX_UNPACKED || unpackedSize > packedSize * kMaxLzoRatio + kMaxLzoSlack) {
        std::free(file);
        return false;
    }

    uint8_t* body = file + PACKED_FILE_HEADER_SIZE;
    {
        const KeySetting& key = Key();
        Rc4Crypt(key.bytes, key.length, body, packedSize);
    }

    // Zero-filled, so that data shorter than the header says is never handed
    // out uninitialised.
    auto* unpacked = static_cast<uint8_t*>(std::calloc(unpackedSize ? unpackedSize : 1, 1));
    if (!unpacked) {
        std::free(file);
        return false;
    }
    lzo_uint outLength = unpackedSize;
    const int result = lzo1x_decompress_safe(body, packedSize, unpacked, &outLength, nullptr);
    std::free(file);
    if (result != LZO_E_OK) {
        std::free(unpacked);
        return false;
    }
    *contents = unpacked;
    *size = unpackedSize;
    return true;
}
