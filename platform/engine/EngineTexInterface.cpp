// Textures with real pixels: image files decoded with FreeImage into 32-bit
// texels, memory textures of the two formats, pixel writes, and the frames of
// animated image objects.
#include "EngineTexInterface.h"

#include "EngineClient.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "kyvwin.h"

namespace {

// Only TEXFMT_ARGB4444 takes 2 bytes; whatever else a record holds counts as 4. CreateTextureEx
// admits just the two formats.
uint32_t BytesPerTexel(uint32_t format)
{
    return format == TEXFMT_ARGB4444 ? 2 : 4;
}

// Null gives an empty string. CreateTextureFromFile uses the result as its cache key.
std::string Lower(const char* text)
{
    std::string out(text ? text : "");
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The cast above matters for bytes over 127: tolower is undefined for a negative value other
    // than EOF, which a signed char would pass.
    return out;
}

// Appends to 'bytes' without clearing it, so callers pass an empty vector. An empty file still
// answers true; DecodeImage is what turns it down.
bool ReadWholeFile(const char* fileName, std::vector<uint8_t>* bytes)
{
    FILE* file = KyvOpenFile(fileName, "rb");
    if (!file)
        return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

// Decodes an image into top-to-bottom 0xAARRGGBB texels.
bool DecodeImage(std::vector<uint8_t>& bytes, uint32_t* width, uint32_t* height, std::vector<uint8_t>* texels)
{
    if (bytes.empty())
        return false;
    // FreeImage reads from the caller's buffer here instead of copying it, so 'bytes' must stay
    // unchanged until FreeImage_CloseMemory.
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), DWORD(bytes.size()));
    if (!memory)
        return false;
    FIBITMAP* image = nullptr;
    // The kind is told from the leading bytes, not from a file extension, so the same path serves
    // files and images handed over in memory.
    const FREE_IMAGE_FORMAT kind = FreeImage_GetFileTypeFromMemory(memory, 0);
    if (kind != FIF_UNKNOWN && FreeImage_FIFSupportsReading(kind))
        image = FreeImage_LoadFromMemory(kind, memory, 0);
    FreeImage_CloseMemory(memory);
    if (!image)
        return false;
    // The conversion gives a second bitmap, so both have to be unloaded; the first goes right
    // away, even when the conversion failed.
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(image);
    FreeImage_Unload(image);
    if (!converted)
        return false;
    *width = FreeImage_GetWidth(converted);
    *height = FreeImage_GetHeight(converted);
    // Widened to size_t before multiplying, so that a large image does not wrap in 32 bits.
    texels->resize(size_t(*width) * *height * 4);
    for (uint32_t row = 0; row < *height; ++row) {
        // FreeImage keeps its rows bottom-up; its 32-bit texels are
        // B, G, R, A bytes, which is 0xAARRGGBB read as a little-endian word.
        const BYTE* line = FreeImage_GetScanLine(converted, int(*height - 1 - row));
        std::memcpy(texels->data() + size_t(row) * *width * 4, line, size_t(*width) * 4);
    }
    FreeImage_Unload(converted);
    return true;
}

} // namespace

// The frames of one animated image: textures with one engine reference each.
class CEngineTexInterface::CAnimation final : public ILTTextureInfo {
public:
    // Takes over one reference per entry of 'frames'; the caller must not release them afterwards.
    CAnimation(CEngineTexInterface* owner, std::vector<HTEXTURE> frames, uint32_t length)
        : m_pOwner(owner), m_Frames(std::move(frames)), m_Length(length) {}
    // ReleaseTextureB takes the owner's m_Lock, which is not recursive, so an animation must be
    // destroyed while the calling thread does not hold that lock.
    ~CAnimation()
    {
        for (HTEXTURE frame : m_Frames)
            m_pOwner->ReleaseTextureB(frame);
    }

    // An image list holds a single animation, so index 0 is the only one these methods accept.
    LTRESULT GetFrameCount(uint32_t animation, uint32_t* count) override
    {
        if (!count || animation != 0)
            return LT_INVALIDPARAMS;
        *count = uint32_t(m_Frames.size());
        return LT_OK;
    }
    LTRESULT GetAnimLength(uint32_t* milliseconds, uint32_t animation) override
    {
        if (!milliseconds || animation != 0)
            return LT_INVALIDPARAMS;
        *milliseconds = m_Length;
        return LT_OK;
    }
    // The caller gets a reference of its own and has to release it; the animation's reference
    // stays untouched.
    LTRESULT GetFrameTexture(HTEXTURE* texture, uint32_t animation, uint32_t frame) override
    {
        if (!texture || animation != 0 || frame >= m_Frames.size())
            return LT_INVALIDPARAMS;
        std::lock_guard<std::mutex> guard(m_pOwner->m_Lock);
        // Holding a reference should keep the frame alive, but references are counted per texture
        // and not per holder, so surplus releases elsewhere can end it early.
        LTTextureHandle* record = m_pOwner->Alive(m_Frames[frame]);
        if (!record)
            return LT_NOTFOUND;
        ++record->m_References;
        *texture = m_Frames[frame];
        return LT_OK;
    }

private:
    CEngineTexInterface* m_pOwner;
    std::vector<HTEXTURE> m_Frames;
    uint32_t m_Length;
};

CEngineTexInterface::CEngineTexInterface() = default;

CEngineTexInterface::~CEngineTexInterface()
{
    // The animations release their frames while the store still exists.
    m_Animations.clear();
}

// The caller holds m_Lock. The handle is only compared as a key until it is found in m_Known, so
// an unknown or null pointer is never dereferenced. Released textures stay in the map and are told
// apart by m_bAlive.
LTTextureHandle* CEngineTexInterface::Alive(HTEXTURE texture) const
{
    auto it = m_Known.find(texture);
    return it != m_Known.end() && it->second->m_bAlive ? it->second : nullptr;
}

// The caller holds m_Lock and receives the first reference. The handle is the record's own
// address, which stays put as m_Textures grows because the vector holds pointers to the records.
LTTextureHandle* CEngineTexInterface::NewTexture()
{
    m_Textures.push_back(std::make_unique<LTTextureHandle>());
    LTTextureHandle* record = m_Textures.back().get();
    m_Known[record] = record;
    record->m_bAlive = true;
    record->m_References = 1;
    return record;
}

// The caller holds m_Lock and passes a live texture. At the last reference the texels go, but the
// record stays in m_Textures and m_Known, so that an old handle can still be recognised as
// released.
void CEngineTexInterface::Unref(LTTextureHandle* texture)
{
    if (--texture->m_References > 0)
        return;
    texture->m_bAlive = false;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    // Pointers handed out by BeginPixelWrite end here.
    std::vector<uint8_t>().swap(texture->m_Pixels);
    if (!texture->m_Key.empty()) {
        auto it = m_Files.find(texture->m_Key);
        // The entry is dropped only if it names this very record. A later load of the file then
        // decodes it again into a new record instead of finding a dead one.
        if (it != m_Files.end() && it->second == texture)
            m_Files.erase(it);
    }
}

// Shares one texture per file name, compared without case: after "Wall.tga", a request for
// "WALL.TGA" adds a reference and reads nothing. Each success is one reference to release; on
// failure the handle is null.
LTRESULT CEngineTexInterface::CreateTextureFromFile(HTEXTURE* texture, const char* fileName)
{
    if (!texture)
        return LT_INVALIDPARAMS;
    *texture = nullptr;
    if (!fileName || !*fileName)
        return LT_INVALIDPARAMS;
    const std::string key = Lower(fileName);
    {
        // The lock covers just the look-up. Reading and decoding run without it, so a slow file
        // does not hold up other threads, and NoteMissing can take the lock itself.
        std::lock_guard<std::mutex> guard(m_Lock);
        auto it = m_Files.find(key);
        if (it != m_Files.end()) {
            ++it->second->m_References;
            *texture = it->second;
            return LT_OK;
        }
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, &bytes)) {
        NoteMissing(fileName);
        return LT_MISSINGFILE;
    }
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> texels;
    // A file that exists but cannot be decoded is also listed among the missing ones; only the
    // result code tells the two cases apart.
    if (!DecodeImage(bytes, &width, &height, &texels)) {
        NoteMissing(fileName);
        return LT_INVALIDDATA;
    }

    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Files.find(key); // another thread may have loaded it meanwhile
    if (it != m_Files.end()) {
        // The texels decoded by this call are thrown away, so both threads end up with the same
        // record.
        ++it->second->m_References;
        *texture = it->second;
        return LT_OK;
    }
    LTTextureHandle* record = NewTexture();
    // Keeps the spelling of the first request for GetTextureFileName, while m_Key holds the
    // lowered one that Unref needs to find the cache entry.
    record->m_FileName = fileName;
    record->m_Key = key;
    record->m_Width = width;
    record->m_Height = height;
    record->m_Format = TEXFMT_ARGB8888;
    record->m_Pixels = std::move(texels);
    m_Files[key] = record;
    *texture = record;
    return LT_OK;
}

// Makes a texture from memory, outside the file cache, so each call gives a new one. The last
// argument is ignored.
LTRESULT CEngineTexInterface::CreateTextureEx(HTEXTURE* texture, uint32_t format, uint32_t flags,
                                              const void* pixels, uint32_t width, uint32_t height, uint32_t)
{
    if (!texture)
        return LT_INVALIDPARAMS;
    *texture = nullptr;
    if ((format != TEXFMT_ARGB8888 && format != TEXFMT_ARGB4444) || width == 0 || height == 0 || width > 8192 ||
        height > 8192)
        return LT_INVALIDPARAMS;
    // At the largest size allowed this is 8192 * 8192 * 4 = 268435456 bytes, which still fits in
    // 32 bits.
    const size_t bytes = size_t(width) * height * BytesPerTexel(format);
    std::lock_guard<std::mutex> guard(m_Lock);
    LTTextureHandle* record = NewTexture();
    record->m_Width = width;
    record->m_Height = height;
    record->m_Format = format;
    record->m_Flags = flags;
    if (pixels) {
        const auto* from = static_cast<const uint8_t*>(pixels);
        // The source must hold 'bytes' bytes in tightly packed rows: a 4 by 2 ARGB4444 texture
        // reads 4 * 2 * 2 = 16. They are copied, so the caller keeps its buffer.
        record->m_Pixels.assign(from, from + bytes);
    } else {
        record->m_Pixels.assign(bytes, 0);
    }
    *texture = record;
    return LT_OK;
}

// Hands out the texture's own storage, not a copy. The lock is released on return, so the caller
// has to keep a reference for as long as it uses the pointer. All outputs but 'pixels' may be
// null.
LTRESULT CEngineTexInterface::BeginPixelWrite(HTEXTURE texture, uint8_t** pixels, uint32_t* pitch,
                                              uint32_t* width, uint32_t* height, uint32_t* format)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    LTTextureHandle* record = Alive(texture);
    if (!record || !pixels)
        return LT_INVALIDPARAMS;
    *pixels = record->m_Pixels.data();
    // The pitch is in bytes: 100 texels of ARGB4444 give 200.
    if (pitch)
        *pitch = record->m_Width * BytesPerTexel(record->m_Format);
    if (width)
        *width = record->m_Width;
    if (height)
        *height = record->m_Height;
    if (format)
        *format = record->m_Format;
    return LT_OK;
}

// Writes went straight into m_Pixels, so there is nothing to copy back; only the handle is
// checked.
LTRESULT CEngineTexInterface::EndPixelWrite(HTEXTURE texture, uint32_t, uint32_t)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return Alive(texture) ? LT_OK : LT_INVALIDPARAMS;
}

LTRESULT CEngineTexInterface::GetTextureSize(HTEXTURE texture, uint32_t* width, uint32_t* height)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    LTTextureHandle* record = Alive(texture);
    if (!record)
        return LT_INVALIDPARAMS;
    if (width)
        *width = record->m_Width;
    if (height)
        *height = record->m_Height;
    return LT_OK;
}

LTRESULT CEngineTexInterface::GetTextureMemorySize(HTEXTURE texture, uint32_t* bytes)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    LTTextureHandle* record = Alive(texture);
    if (!record || !bytes)
        return LT_INVALIDPARAMS;
    *bytes = record->m_Width * record->m_Height * BytesPerTexel(record->m_Format);
    return LT_OK;
}

// Looks in m_Known instead of asking Alive, so a released texture can still be named. Textures
// without a file answer LT_NOTFOUND.
LTRESULT CEngineTexInterface::GetTextureFileName(HTEXTURE texture, char* buffer, uint32_t size)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Known.find(texture);
    if (it == m_Known.end() || !buffer || size == 0)
        return LT_INVALIDPARAMS;
    const std::string& name = it->second->m_FileName;
    if (name.empty())
        return LT_NOTFOUND;
    // A long name is cut to leave room for the terminator: with a size of 5, "wall.tga" becomes
    // "wall". Size 0 was refused above, so the subtraction cannot wrap.
    const size_t length = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), length);
    buffer[length] = 0;
    return LT_OK;
}

// Gives up one reference; the texture ends with the last. A handle already released is refused, so
// its count cannot drop below zero.
LTRESULT CEngineTexInterface::ReleaseTextureB(HTEXTURE texture)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    LTTextureHandle* record = Alive(texture);
    if (!record)
        return LT_INVALIDPARAMS;
    Unref(record);
    return LT_OK;
}

// Works on a texture that already exists and adds no reference. 'layers' may be null only when
// 'count' is 0, and of the layers only their count is used, for the log.
LTRESULT CEngineTexInterface::CreateTexture(HTEXTURE texture, const TextureLayerRecord* layers, uint32_t count,
                                            uint32_t width, uint32_t height)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        LTTextureHandle* record = Alive(texture);
        if (!record || (!layers && count) || !width || !height)
            return LT_INVALIDPARAMS;
        record->m_Width = width;
        record->m_Height = height;
    }
    if (m_pRecord)
        m_pRecord->Log("CreateTexture ", count, " ", width, " ",
                       height);
    return LT_OK;
}

// Stricter than GetTextureSize, which skips a null output: here both are required.
LTRESULT CEngineTexInterface::GetTextureDims(HTEXTURE texture, uint32_t* width, uint32_t* height)
{
    if (!width || !height)
        return LT_INVALIDPARAMS;
    return GetTextureSize(texture, width, height);
}

LTRESULT CEngineTexInterface::ReleaseTexture(HTEXTURE texture)
{
    return ReleaseTextureB(texture);
}

LTRESULT CEngineTexInterface::CreateEmptyTexture(HTEXTURE* texture, uint32_t width, uint32_t height,
                                                 uint32_t renderTarget)
{
    // Going through CreateTextureEx brings its size limits and zeroed texels, and the caller's
    // single reference.
    const LTRESULT result = CreateTextureEx(texture, TEXFMT_ARGB8888, 0, nullptr, width, height, 1);
    if (result != LT_OK)
        return result;
    {
        // Taken afresh because CreateTextureEx locks for itself; calling it with m_Lock held would
        // deadlock.
        std::lock_guard<std::mutex> guard(m_Lock);
        Alive(*texture)->m_bRenderTarget = renderTarget != 0;
    }
    if (m_pRecord)
        m_pRecord->Log("CreateEmptyTexture ", width, " ", height, " ",
                       renderTarget);
    return LT_OK;
}

// Searches nothing: 'bytes' is an encoded image held in memory, and each success decodes it into a
// new texture with one reference, even for the same bytes again.
LTRESULT CEngineTexInterface::FindTexture(HTEXTURE* texture, const void* bytes, uint32_t count)
{
    if (!texture)
        return LT_INVALIDPARAMS;
    *texture = nullptr;
    if (!bytes || count == 0)
        return LT_INVALIDPARAMS;
    const auto* first = static_cast<const uint8_t*>(bytes);
    // DecodeImage wants a vector it may modify, so the caller's constant bytes are copied first.
    std::vector<uint8_t> image(first, first + count);
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> texels;
    if (!DecodeImage(image, &width, &height, &texels) || width == 0 || height == 0)
        return LT_INVALIDDATA;
    return CreateTextureEx(texture, TEXFMT_ARGB8888, 0, texels.data(), width, height, 1);
}

// The outputs are written only when the answer is true, and without a null check, so both pointers
// must be valid.
bool CEngineTexInterface::IsRenderTarget(HTEXTURE texture, uint32_t* width, uint32_t* height) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const LTTextureHandle* record = Alive(texture);
    if (!record || !record->m_bRenderTarget)
        return false;
    *width = record->m_Width;
    *height = record->m_Height;
    return true;
}

// Sets the size alone: no texels are allocated and the format keeps the record's default. The
// caller owns the one reference.
HTEXTURE CEngineTexInterface::CreateBlank(uint32_t width, uint32_t height)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    LTTextureHandle* record = NewTexture();
    record->m_Width = width;
    record->m_Height = height;
    return record;
}

bool CEngineTexInterface::IsAlive(HTEXTURE texture) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return Alive(texture) != nullptr;
}

// Cannot bring a texture back: once the last reference is gone, this answers false.
bool CEngineTexInterface::AddRef(HTEXTURE texture)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    LTTextureHandle* record = Alive(texture);
    if (!record)
        return false;
    ++record->m_References;
    return true;
}

bool CEngineTexInterface::Release(HTEXTURE texture)
{
    return ReleaseTextureB(texture) == LT_OK;
}

// Also answers for a released texture, with m_bAlive false and no pixels, since Unref emptied
// them. The texels are copied under the lock, so the snapshot stays valid whatever happens to the
// texture later.
bool CEngineTexInterface::GetSnapshot(HTEXTURE texture, CTextureSnapshot* snapshot) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Known.find(texture);
    if (it == m_Known.end() || !snapshot)
        return false;
    const LTTextureHandle& record = *it->second;
    snapshot->m_bAlive = record.m_bAlive;
    snapshot->m_FileName = record.m_FileName;
    snapshot->m_Width = record.m_Width;
    snapshot->m_Height = record.m_Height;
    snapshot->m_Format = record.m_Format;
    snapshot->m_References = record.m_References;
    snapshot->m_bRenderTarget = record.m_bRenderTarget;
    snapshot->m_Pixels = record.m_Pixels;
    return true;
}

int32_t CEngineTexInterface::GetLiveCount() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    int32_t count = 0;
    // Released records stay in m_Textures, so the walk costs one step per texture ever made, not
    // per live one.
    for (const auto& record : m_Textures)
        count += record->m_bAlive ? 1 : 0;
    return count;
}

// An image list file: its first line is the length of one pass in
// milliseconds, each further non-empty line the file of one frame.
bool CEngineTexInterface::AddAnimation(HOBJECT object, const char* fileName)
{
    std::vector<uint8_t> bytes;
    if (!object || !fileName)
        return false;
    if (!ReadWholeFile(fileName, &bytes)) {
        NoteMissing(fileName);
        return false;
    }
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    bool haveLength = false;
    uint32_t length = 0;
    std::vector<HTEXTURE> frames;
    bool ok = true;
    while (ok && std::getline(lines, line)) {
        // Strips the carriage return of Windows line ends and trailing blanks, which would
        // otherwise become part of the file name. Leading blanks are kept.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.empty())
            continue;
        if (!haveLength) {
            // The first non-empty line is the length, whatever it holds; text that is not a number
            // gives 0. So "400", "a.tga", an empty line and "b.tga" make two frames and a length
            // of 400.
            length = uint32_t(std::strtoul(line.c_str(), nullptr, 10));
            haveLength = true;
            continue;
        }
        HTEXTURE frame = nullptr;
        // Each line takes a reference of its own, so a file listed twice is held twice and
        // released twice. The first frame that fails ends the loop.
        ok = CreateTextureFromFile(&frame, line.c_str()) == LT_OK;
        if (ok)
            frames.push_back(frame);
    }
    // All or nothing: the frames loaded so far are released, as no animation exists yet to do it.
    // A list with a length and no frames is accepted.
    if (!ok || !haveLength) {
        for (HTEXTURE frame : frames)
            ReleaseTextureB(frame);
        return false;
    }
    auto animation = std::make_unique<CAnimation>(this, std::move(frames), length);
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Animations[object] = std::move(animation);
    return true;
}

// Gives one grey byte per pixel, top row first, in a buffer that the store owns until
// FreeImagePixels. On failure the pointer is null and both sizes are 0.
LTRESULT CEngineTexInterface::LoadImagePixels(const char* fileName, uint8_t** pixels, uint32_t* width,
                                              uint32_t* height)
{
    if (!pixels || !width || !height)
        return LT_INVALIDPARAMS;
    *pixels = nullptr;
    *width = *height = 0;
    if (!fileName || !*fileName)
        return LT_INVALIDPARAMS;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, &bytes)) {
        NoteMissing(fileName);
        return LT_MISSINGFILE;
    }
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> texels;
    if (!DecodeImage(bytes, &w, &h, &texels) || w == 0 || h == 0) {
        NoteMissing(fileName);
        return LT_INVALIDDATA;
    }
    const size_t count = size_t(w) * h;
    auto values = std::make_unique<uint8_t[]>(count);
    for (size_t i = 0; i < count; ++i) {
        // Texel bytes are B, G, R, A.
        const uint8_t* texel = texels.data() + i * 4;
        // The plain average of the three colours, alpha left out: 10, 20 and 40 give 70 / 3 = 23.
        // The sum is at most 765, so the result fits a byte.
        values[i] = uint8_t((uint32_t(texel[0]) + texel[1] + texel[2]) / 3);
    }
    std::lock_guard<std::mutex> guard(m_Lock);
    // The raw address is read before the buffer moves into the map, as 'values' is null
    // afterwards. It serves as the key by which FreeImagePixels finds the buffer.
    uint8_t* handed = values.get();
    m_ImagePixels.emplace(handed, std::move(values));
    *pixels = handed;
    *width = w;
    *height = h;
    return LT_OK;
}

// Erasing the entry frees the buffer. A null, unknown or already freed pointer is not in the map
// and is refused without being touched.
LTRESULT CEngineTexInterface::FreeImagePixels(uint8_t* pixels)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_ImagePixels.erase(pixels) ? LT_OK : LT_INVALIDPARAMS;
}

// Locks for itself, so it must be called without m_Lock. Names are listed once each, compared
// exactly, so two spellings that differ in case make two entries.
void CEngineTexInterface::NoteMissing(const char* fileName)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (std::find(m_Missing.begin(), m_Missing.end(), fileName) == m_Missing.end())
        m_Missing.emplace_back(fileName);
}

std::vector<std::string> CEngineTexInterface::GetMissingFiles() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Missing;
}

// The pointer is borrowed: the lock covers only the look-up, and the animation stays owned by the
// store, so it must not be used after RemoveAnimation for that object.
ILTTextureInfo* CEngineTexInterface::FindAnimation(HOBJECT object)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Animations.find(object);
    return it == m_Animations.end() ? nullptr : it->second.get();
}

void CEngineTexInterface::RemoveAnimation(HOBJECT object)
{
    // Declared outside the locked block so that it is destroyed after the lock is released. The
    // animation's destructor calls ReleaseTextureB, which takes the same lock and would deadlock
    // inside the block.
    std::unique_ptr<CAnimation> gone;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto it = m_Animations.find(object);
        if (it == m_Animations.end())
            return;
        gone = std::move(it->second);
        m_Animations.erase(it);
    }
}
