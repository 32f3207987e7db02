/*
 * Loads the effects module, then reads the .fxf files, text or binary, into groups of keys whose
 * effect types are looked up in the module's table. Load runs FreeGroups, LoadModule and then
 * LoadFxfFile for the files; below that, ReadGroups, ReadGroup and ReadKey follow the file's
 * nesting, and both forms end in the same records. Property lists are made and freed by the module
 * through its function pointers, so groups have to be freed before the module is. The keys of a
 * file share one scratch array of properties, and m_nScratchUsed tells how much of it to clear.
 */
#include "ClientFXDB.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "ClientInterfaces.h"
#include "KyvFormat.h"
#include "KyvSystem.h"
#include "ModuleBinding.h"
#include "iltclient.h"
#include "iltstream.h"

namespace {

constexpr uint32_t kPathSize = 261;
constexpr uint32_t kLineSize = 2048;
// The least a binary record takes, which bounds the counts a file states.
constexpr uint32_t kBinaryGroupBytes = 4 + 128 + 4;
// 200 bytes: type name, id, 40 for the link flag, link id and node name, start, end, one more
// number, 12 that are skipped, and the property count. With 1000 bytes left a group can thus hold
// at most 5 keys.
constexpr uint32_t kBinaryKeyBytes = 128 + 4 + 40 + 4 + 4 + 4 + 12 + 4;
// The name's length byte and the type: an empty name with an unknown type takes no more than this.
constexpr uint32_t kBinaryPropertyBytes = 1 + 4;

// Outside the database, for the life of the process.
char g_szTempModulePath[kPathSize] = {};

void PrintToConsoleIfBound(const char* text)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", text);
}

// The engine's file stream finds its length and moves by seeking, and a
// list asks for the length and position at every line and steps back to the
// end of each line it read ahead: the file is read through a window of its
// own, so that only a move past the window reaches the file.
class CBufferedStream final : public ILTStream {
public:
    // Starts where the given stream stands, so that stream has to be rewound beforehand; it is
    // borrowed and must outlive this object.
    explicit CBufferedStream(ILTStream* stream) : m_pStream(stream)
    {
        stream->GetPos(&m_nPos);
        stream->GetLen(&m_nLength);
        m_nFilePos = m_nPos;
    }
    LTRESULT GetLen(uint32_t* length) override
    {
        *length = m_nLength;
        return LT_OK;
    }
    // Copies from the window and refills it whenever the position leaves it. A 300-byte read with
    // 100 bytes left in the window takes those 100, fills again, then takes 200.
    LTRESULT Read(void* data, uint32_t size) override
    {
        auto* out = static_cast<uint8_t*>(data);
        while (size) {
            if (m_nPos < m_nWindowStart || m_nPos >= m_nWindowStart + m_nWindowSize) {
                if (!Fill())
                    break;
            }
            const uint32_t offset = m_nPos - m_nWindowStart;
            const uint32_t piece = std::min(size, m_nWindowSize - offset);
            std::memcpy(out, m_Window + offset, piece);
            out += piece;
            size -= piece;
            m_nPos += piece;
        }
        if (!size)
            return LT_OK;
        // As the file does: what is missing reads as zeros, and the reader
        // is left at the end.
        std::memset(out, 0, size);
        m_nPos = std::max(m_nPos, m_nLength);
        return LT_ERROR;
    }
    LTRESULT GetPos(uint32_t* position) override
    {
        *position = m_nPos;
        return LT_OK;
    }
    LTRESULT SeekTo(uint32_t position) override
    {
        // A move within the file changes only m_nPos; Fill sees the difference from m_nFilePos and
        // seeks the real file when it next needs bytes.
        if (position <= m_nLength) {
            m_nPos = position;
            return LT_OK;
        }
        // Past the end: the file says whether that is allowed.
        const LTRESULT result = m_pStream->SeekTo(position);
        m_pStream->GetPos(&m_nFilePos);
        m_nPos = m_nFilePos;
        return result;
    }
    // Empty because LoadFxfFile releases the real stream itself.
    void Release() override {}

private:
    // Reads the window that starts at the current position; false at the
    // end or when the file fails.
    bool Fill()
    {
        if (m_nPos >= m_nLength)
            return false;
        if (m_nFilePos != m_nPos && m_pStream->SeekTo(m_nPos) != LT_OK)
            return false;
        const uint32_t size = std::min<uint32_t>(sizeof(m_Window), m_nLength - m_nPos);
        m_nWindowStart = m_nPos;
        // Emptied before the read, so that a failed read leaves no window that Read could take for
        // valid bytes.
        m_nWindowSize = 0;
        if (m_pStream->Read(m_Window, size) != LT_OK) {
            m_pStream->GetPos(&m_nFilePos);
            return false;
        }
        m_nFilePos = m_nPos + size;
        m_nWindowSize = size;
        return true;
    }

    ILTStream* m_pStream;
    uint32_t m_nPos = 0;
    uint32_t m_nLength = 0;
    // Where the file itself stands, and the bytes [start, start + size).
    uint32_t m_nFilePos = 0;
    uint32_t m_nWindowStart = 0;
    uint32_t m_nWindowSize = 0;
    uint8_t m_Window[16384];
};

// Answers 0 on failure or for a position past the end, so the counts limited by it become 0 too.
uint32_t BytesLeft(ILTStream* stream)
{
    uint32_t position = 0, length = 0;
    if (stream->GetPos(&position) != LT_OK || stream->GetLen(&length) != LT_OK || position > length)
        return 0;
    return length - position;
}

// One line of the text form: the label, then the conversions of the format
// (after "%*s"); fields the line does not give keep their values.
template <typename... Args>
void ReadLine(ILTStream* stream, const char* format, Args*... values)
{
    // One byte more than is ever read, so the terminator fits even when the cut falls at
    // kLineSize.
    char buffer[kLineSize + 1] = {};
    uint32_t position = 0, length = 0;
    stream->GetPos(&position);
    stream->GetLen(&length);
    const uint32_t size = position < length ? std::min(kLineSize, length - position) : 0;
    // Read in pieces up to the line feed that ends the line: the bytes after
    // it would be cut off anyway.
    constexpr uint32_t kPiece = 256;
    uint32_t read = 0, start = 0, cut = size;
    while (read < size) {
        const uint32_t piece = std::min(kPiece, size - read);
        if (stream->Read(buffer + read, piece) != LT_OK) {
            PrintToConsoleIfBound("A line in the *.fxf file is too long!!");
            break;
        }
        read += piece;
        // The stream is left on the line feed, not after it, so the next line begins with one;
        // leading feeds are skipped. From "Groups: 2\nName: x\n" the first call stops at 9; the
        // second sees a feed at 0, starts at 1, finds the next at 8 and stops at 17.
        while (start < read && buffer[start] == '\n')
            ++start;
        if (const void* feed = std::memchr(buffer + start, '\n', read - start)) {
            cut = uint32_t(static_cast<const char*>(feed) - buffer);
            break;
        }
    }
    buffer[cut] = '\0';
    // Cutting the buffer first keeps sscanf from running on into the next line when this one has
    // too few fields.
    std::sscanf(buffer, format, values...);
    if (stream->SeekTo(position + cut) != LT_OK)
        PrintToConsoleIfBound("Couldn't set the file ptr position for *.fxf file");
}

// Takes the bytes as they lie in the file, so T must be a plain type of the file's exact width.
// Past the end of a buffered stream the missing bytes are zeros.
template <typename T>
T ReadValue(ILTStream* stream)
{
    T value{};
    stream->Read(&value, sizeof(value));
    return value;
}

// The field takes size bytes in the file whatever the text's length; its last byte gives way to
// the terminator, so size must be at least 1.
void ReadText(ILTStream* stream, char* text, uint32_t size)
{
    stream->Read(text, size);
    text[size - 1] = '\0';
}

// A line without a number gives 0, which for a count means nothing to read.
uint32_t ReadUnsignedLine(ILTStream* stream)
{
    unsigned int value = 0;
    ReadLine(stream, "%*s %u", &value);
    return value;
}

// The type name is the part before the first ";".
void CutTypeName(char* name)
{
    if (char* semicolon = std::strchr(name, ';'))
        *semicolon = '\0';
}

// Truncates and keeps the low byte: 0.5 gives 127.5 and so 127, 1.0 gives 255, and 2.0 gives 510,
// of which 254 remains.
uint32_t ColourChannel(float value)
{
    const float scaled = value * 255.0f;
    // Written as a negated test so that NaN fails it too; converting a value outside the int32
    // range would be undefined.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return 0;
    return uint32_t(int32_t(scaled)) & 0xFFu;
}

// The type decides how much is consumed, so both forms of a case must take exactly what the file
// holds for it, or the fields after it are read from the wrong place.
void ReadPropertyValue(ILTStream* stream, bool text, FxProperty* property)
{
    switch (property->m_nType) {
    case 0:
    case 3:
    case 7:
        if (text)
            ReadLine(stream, "%*s %127s", property->m_szText);
        else
            ReadText(stream, property->m_szText, FxProperty::kValueSize);
        break;
    case 1:
        if (text) {
            int value = 0;
            ReadLine(stream, "%*s %i", &value);
            std::memcpy(property->m_Bytes, &value, 4);
        } else {
            stream->Read(property->m_Bytes, 4);
        }
        break;
    case 2:
        if (text)
            ReadLine(stream, "%*s %f", reinterpret_cast<float*>(property->m_Bytes));
        else
            stream->Read(property->m_Bytes, 4);
        break;
    // Type 4 has three floats, type 5 four. They go through a zeroed array, so components that a
    // text line leaves out become 0.
    case 4:
    case 5: {
        const uint32_t count = property->m_nType == 4 ? 3 : 4;
        float values[4] = {};
        if (text) {
            if (count == 3)
                ReadLine(stream, "%*s %f %f %f", &values[0], &values[1], &values[2]);
            else
                ReadLine(stream, "%*s %f %f %f %f", &values[0], &values[1], &values[2], &values[3]);
        } else {
            stream->Read(values, count * 4);
        }
        std::memcpy(property->m_Bytes, values, count * 4);
        break;
    }
    // One float, then a colour packed into four bytes with the first channel lowest: channels 1,
    // 0, 0, 1 give 0xFF0000FF. The binary form already holds these 8 bytes, so it needs no
    // conversion.
    case 6:
        if (text) {
            float values[5] = {};
            ReadLine(stream, "%*s %f %f %f %f %f", &values[0], &values[1], &values[2], &values[3], &values[4]);
            const uint32_t colour = ColourChannel(values[1]) | ColourChannel(values[2]) << 8 |
                                    ColourChannel(values[3]) << 16 | ColourChannel(values[4]) << 24;
            std::memcpy(property->m_Bytes, &values[0], 4);
            std::memcpy(property->m_Bytes + 4, &colour, 4);
        } else {
            stream->Read(property->m_Bytes, 8);
        }
        break;
    // An unknown type consumes nothing, and reading goes on with the next property.
    default:
        break;
    }
}

void ReadProperty(ILTStream* stream, bool text, FxProperty* property)
{
    if (text) {
        ReadLine(stream, "%*s %127s", property->m_szName);
        int kind = 0;
        ReadLine(stream, "%*s %i", &kind);
        property->m_nType = uint32_t(kind);
    } else {
        const uint8_t length = ReadValue<uint8_t>(stream);
        // A length byte reaches 255 at most, so the whole name fits with its terminator. It is
        // read in full even when m_szName is shorter, which keeps the stream on the type that
        // follows.
        char name[256] = {};
        stream->Read(name, length);
        // Adds no terminator: it relies on the scratch records being zero, which ReadGroup sees to
        // before each key.
        std::memcpy(property->m_szName, name, std::min<size_t>(length, FxProperty::kNameSize - 1));
        property->m_nType = ReadValue<uint32_t>(stream);
    }
    ReadPropertyValue(stream, text, property);
}

// Picks out the settings kept in the key itself and ignores other names. A setting counts only
// with the expected property type, so a MaxStartOffset stored as text is passed over; of
// duplicates the last one wins.
void ParseKeyBaseProperties(FxKey* key, const FxProperty* properties, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const FxProperty& property = properties[i];
        const bool isText = property.m_nType == 0 || property.m_nType == 3 || property.m_nType == 7;
        float value = 0.0f;
        std::memcpy(&value, property.m_Bytes, sizeof(value));
        const char* name = property.m_szName;
        if (isText) {
            if (!strcasecmp(name, "DisableAtDist"))
                key->m_bDisableAtDist = property.GetFirstInt() != 0;
            else if (!strcasecmp(name, "RandomizeStartOffset"))
                key->m_bRandomStartOffset = property.GetFirstInt() != 0;
            else if (!strcasecmp(name, "SmoothShutDown"))
                key->m_bSmoothShutDown = property.GetFirstInt() != 0;
            else if (!strcasecmp(name, "DetailLevel"))
                key->m_nDetailLevel = property.GetFirstInt();
            else if (!strcasecmp(name, "IsGore"))
                key->m_bGore = property.GetFirstInt() != 0;
        } else if (property.m_nType == 2) {
            if (!strcasecmp(name, "MaxStartOffset"))
                key->m_fMaxStartOffset = value;
            else if (!strcasecmp(name, "StartOffsetInterval"))
                key->m_fStartOffsetInterval = value;
            else if (!strcasecmp(name, "VisibleDistance"))
                key->m_fVisibleDistance = value;
        }
    }
}

} // namespace

// A null name equals nothing, not even another null.
bool FxNamesEqual(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

void ToUpperAscii(char* text)
{
    for (; text && *text; ++text)
        if (*text >= 'a' && *text <= 'z')
            *text = char(*text - 'a' + 'A');
}

ClientFXDB& ClientFXDB::GetInstance()
{
    // Made at the first call. Its destructor, which unloads everything, still finds
    // g_szTempModulePath, a plain array that is never destroyed.
    static ClientFXDB database;
    return database;
}

ClientFXDB::~ClientFXDB()
{
    Unload();
}

const char* ClientFXDB::GetTempModulePath()
{
    return g_szTempModulePath;
}

// Drops this database's hold on the module, then deletes the temporary copy only if nobody else in
// the process has it loaded; otherwise the path stays set and LoadModule uses that copy again. The
// function pointers are cleared because they lead into code that may be gone.
void ClientFXDB::FreeModule()
{
    if (m_hModule)
        FreeLibrary(m_hModule);
    m_hModule = nullptr;
    if (g_szTempModulePath[0] && !GetModuleHandleA(g_szTempModulePath)) {
        DeleteFileA(g_szTempModulePath);
        g_szTempModulePath[0] = '\0';
    }
    m_pfnSetPlayer = nullptr;
    m_pfnSetAppFocus = nullptr;
    m_pfnDelete = nullptr;
    m_pfnSetCreateFunction = nullptr;
    m_pfnCreatePropList = nullptr;
    m_pfnFreePropList = nullptr;
}

bool ClientFXDB::CopyModuleToTemp(ILTClient* client, char* path, size_t size)
{
    if (!path || size == 0)
        return false;
    path[0] = '\0';
    char temp[kPathSize] = {};
    // With too small a buffer the result is the length needed, so a value of at least its size
    // also means failure.
    const DWORD length = GetTempPathA(sizeof(temp), temp);
    if (length == 0 || length >= sizeof(temp))
        return false;
    // Made exclusively: a name nobody else holds.
    char copy[MAX_PATH + 1] = {};
    if (!GetTempFileNameA(temp, "cfx", 0, copy))
        return false;
    // GetTempFileNameA has already created the file, so it must be deleted here, whether the
    // copying failed or the name does not fit into path.
    if (!client || client->CopyFileToLocal("ClientFX.fxd", copy) != LT_OK || std::strlen(copy) >= size) {
        DeleteFileA(copy);
        return false;
    }
    FormatToBufferA(path, size, "%s", copy);
    return true;
}

// Replaces the type table and the module, so groups that depend on either must be gone first, as
// Load arranges. True means the module and its functions are there, even when it offers no types.
bool ClientFXDB::LoadModule()
{
    FreeModule();
    delete[] m_pTypes;
    m_pTypes = nullptr;
    m_nNumTypes = 0;

    // Only the module beside the client module counts: a bare name could
    // load one planted elsewhere.
    char folder[kPathSize] = {};
    char path[kPathSize] = {};
    if (!KyvGetModuleFolderOf(reinterpret_cast<const void*>(&ClientFXDB::GetInstance), folder, sizeof(folder)))
        return false;
    FormatToBufferA(path, sizeof(path), "%s/ClientFX.fxd", folder);
    if (!FileExists(path)) {
        if (!g_szTempModulePath[0] && !CopyModuleToTemp(m_pClient, g_szTempModulePath, sizeof(g_szTempModulePath)))
            return false;
        FormatToBufferA(path, sizeof(path), "%s", g_szTempModulePath);
    }

    // The flag makes the search for the module's own dependencies begin in the folder of path
    // instead of the program's.
    m_hModule = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_hModule)
        return false;
    if (auto setMaster = reinterpret_cast<FxSetMasterDatabaseFn>(GetProcAddress(m_hModule, "SetMasterDatabase")))
        setMaster(GetBoundMasterDatabase());

    // Each lookup runs only if the one before succeeded, so testing the last, freeProps, covers
    // the whole chain. fxSetDetail must be present too, though its address is not kept.
    const auto getNum = reinterpret_cast<FxGetNumFn>(GetProcAddress(m_hModule, "fxGetNum"));
    const auto getRef = reinterpret_cast<FxGetRefFn>(getNum ? GetProcAddress(m_hModule, "fxGetRef") : nullptr);
    const auto setPlayer = reinterpret_cast<FxSetPlayerFn>(getRef ? GetProcAddress(m_hModule, "fxSetPlayer") : nullptr);
    const auto setDetail = setPlayer ? GetProcAddress(m_hModule, "fxSetDetail") : nullptr;
    const auto setFocus =
        reinterpret_cast<FxSetAppFocusFn>(setDetail ? GetProcAddress(m_hModule, "fxSetAppFocus") : nullptr);
    const auto remove = reinterpret_cast<FxDeleteFn>(setFocus ? GetProcAddress(m_hModule, "fxDelete") : nullptr);
    const auto setCreate = reinterpret_cast<FxSetCreateFunctionFn>(
        remove ? GetProcAddress(m_hModule, "fxSetCreateFunction") : nullptr);
    const auto createProps = reinterpret_cast<FxCreatePropListFn>(
        setCreate ? GetProcAddress(m_hModule, "fxCreatePropList") : nullptr);
    const auto freeProps = reinterpret_cast<FxFreePropListFn>(
        createProps ? GetProcAddress(m_hModule, "fxFreePropList") : nullptr);
    if (!freeProps)
        return false;
    // Stored only once the chain is complete, so these members are either all set or, since
    // FreeModule cleared them, all null.
    m_pfnSetPlayer = setPlayer;
    m_pfnSetAppFocus = setFocus;
    m_pfnDelete = remove;
    m_pfnSetCreateFunction = setCreate;
    m_pfnCreatePropList = createProps;
    m_pfnFreePropList = freeProps;

    const int32_t count = getNum();
    if (count <= 0)
        return true;
    m_pTypes = new (std::nothrow) FxTypeEntry[uint32_t(count)];
    if (!m_pTypes)
        return true;
    m_nNumTypes = uint32_t(count);
    // The index is also what fxCreatePropList is given later, so the table must keep the module's
    // order.
    for (uint32_t i = 0; i < m_nNumTypes; ++i)
        m_pTypes[i] = getRef(int32_t(i));
    return true;
}

bool ClientFXDB::Load(ILTClient* client)
{
    // The groups read before point into the type table that the module's
    // load makes anew: a load starts afresh.
    FreeGroups();
    // Set before LoadModule, which may need the client to copy the module out.
    m_pClient = client;
    if (!LoadModule() || !client)
        return false;
    FileEntry* list = client->GetFileList("ClientFX");
    if (!list)
        return false;
    bool ok = true;
    for (FileEntry* entry = list; entry && ok; entry = entry->m_pNext) {
        if (entry->m_Type != FileEntry::kFile || !entry->m_pBaseFilename)
            continue;
        const char* dot = std::strrchr(entry->m_pBaseFilename, '.');
        if (!dot || strcasecmp(dot, ".fxf") != 0)
            continue;
        // The first file that fails ends the loop; the groups read so far stay.
        ok = LoadFxfFile(entry->m_pFullFilename);
    }
    client->FreeFileList(list);
    return ok;
}

bool ClientFXDB::LoadFxfFile(const char* fileName)
{
    ILTStream* stream = nullptr;
    if (!m_pClient || m_pClient->OpenFile(fileName, &stream) != LT_OK || !stream)
        return false;
    char head[8] = {};
    stream->Read(head, 7);
    // Rewinds after the peek at the first seven bytes, because ReadGroups reads the "Groups:"
    // label again as part of its first line and the buffered stream takes its start from here.
    stream->SeekTo(0);
    const bool text = strncasecmp(head, "Groups:", 7) == 0;
    const size_t before = m_Groups.size();
    CBufferedStream buffered(stream);
    ReadGroups(&buffered, text);
    stream->Release();
    auto group = m_Groups.begin();
    std::advance(group, before);
    for (; group != m_Groups.end(); ++group) {
        FxGroup* read = *group;
        for (uint32_t i = 0; i < read->m_nNumKeys; ++i) {
            FxKey& key = read->m_pKeys[i];
            // Allows a hundredth of a second of slack: in a group of 2.0 seconds a key from 0 to
            // 1.995 spans it, since 1.995 is at least 1.99.
            key.m_bSpansGroup = key.m_tmEnd - key.m_tmStart >= read->m_tmTotalTime - 0.01f;
        }
    }
    return true;
}

bool ClientFXDB::ReadGroups(ILTStream* stream, bool text)
{
    uint32_t count = text ? ReadUnsignedLine(stream) : ReadValue<uint32_t>(stream);
    // Limits the stated count to what the rest could hold: with 1360 bytes left a binary file gets
    // at most 10 groups of 136 bytes. For text, one byte a group is a loose limit.
    count = std::min(count, BytesLeft(stream) / (text ? 1 : kBinaryGroupBytes));
    auto* scratch = new (std::nothrow) FxProperty[kMaxProperties]();
    if (!scratch)
        return false;
    m_nScratchUsed = 0;
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        auto* group = new FxGroup;
        if (!ReadGroup(stream, text, group, scratch)) {
            // ReadGroup fails only before it reads a key, so there are no property lists to hand
            // back, unlike for the group dropped below.
            delete group;
            ok = false;
            break;
        }
        // A group without a length would never end its cycle.
        if (group->m_tmTotalTime <= 0.0f) {
            FreeGroup(group);
            continue;
        }
        m_Groups.push_back(group);
    }
    delete[] scratch;
    return ok;
}

bool ClientFXDB::ReadGroup(ILTStream* stream, bool text, FxGroup* group, FxProperty* scratch)
{
    uint32_t keys = 0, milliseconds = 0;
    if (text) {
        ReadLine(stream, "%*s %127s", group->m_szName);
        keys = ReadUnsignedLine(stream);
        milliseconds = ReadUnsignedLine(stream);
    } else {
        // The binary form puts the key count before the name, the text form after it.
        keys = ReadValue<uint32_t>(stream);
        ReadText(stream, group->m_szName, sizeof(group->m_szName));
        milliseconds = ReadValue<uint32_t>(stream);
    }
    group->m_tmTotalTime = float(milliseconds) * 0.001f;
    keys = std::min(keys, BytesLeft(stream) / (text ? 1 : kBinaryKeyBytes));
    group->m_pKeys = new (std::nothrow) FxKey[keys ? keys : 1];
    if (!group->m_pKeys)
        return false;
    group->m_nNumKeys = keys;
    for (uint32_t i = 0; i < keys; ++i) {
        // Every record is zero again; only those the last key read can differ.
        std::memset(static_cast<void*>(scratch), 0, sizeof(FxProperty) * m_nScratchUsed);
        m_nScratchUsed = 0;
        ReadKey(stream, text, *group, &group->m_pKeys[i], scratch);
    }

    // A key comes after the key it is linked to.
    for (uint32_t pass = 0; pass < keys; ++pass) {
        // Ids 3, 2, 1, with 3 linked to 2 and 2 to 1, become 2, 3, 1 in the first pass, then 1, 3,
        // 2 and 1, 2, 3 in the second; the third changes nothing and ends it. A ring of links
        // would never settle, so the passes are limited to the number of keys.
        bool changed = false;
        for (uint32_t j = 0; j < keys; ++j) {
            if (!group->m_pKeys[j].m_bLinked)
                continue;
            for (uint32_t k = j + 1; k < keys; ++k) {
                if (group->m_pKeys[k].m_nId == group->m_pKeys[j].m_nLinkId) {
                    std::swap(group->m_pKeys[j], group->m_pKeys[k]);
                    changed = true;
                    break;
                }
            }
        }
        if (!changed)
            break;
    }
    return true;
}

// The properties are read whatever the type, because the next key starts right after them. When
// the type is unknown or the module makes no list, m_pProps stays null and the key remains in its
// group.
void ClientFXDB::ReadKey(ILTStream* stream, bool text, const FxGroup& group, FxKey* key, FxProperty* scratch)
{
    char typeName[128] = {};
    uint32_t linked = 0, extra = 0, count = 0;
    float start = 0.0f, end = 0.0f;
    if (text) {
        ReadLine(stream, "%*s %127s", typeName);
        unsigned int id = 0, link = 0, discard = 0;
        int linkedValue = 0;
        ReadLine(stream, "%*s %u", &id);
        ReadLine(stream, "%*s %i", &linkedValue);
        ReadLine(stream, "%*s %u", &link);
        ReadLine(stream, "%*s %31s", key->m_szLinkNode);
        ReadLine(stream, "%*s %f", &start);
        ReadLine(stream, "%*s %f", &end);
        ReadLine(stream, "%*s %u", &extra);
        ReadLine(stream, "%*s %u", &discard);
        float ignored = 0.0f;
        ReadLine(stream, "%*s %f", &ignored);
        ReadLine(stream, "%*s %f", &ignored);
        ReadLine(stream, "%*s %u", &count);
        key->m_nId = id;
        linked = uint32_t(linkedValue);
        key->m_nLinkId = link;
    } else {
        ReadText(stream, typeName, sizeof(typeName));
        key->m_nId = ReadValue<uint32_t>(stream);
        linked = ReadValue<uint32_t>(stream);
        key->m_nLinkId = ReadValue<uint32_t>(stream);
        ReadText(stream, key->m_szLinkNode, sizeof(key->m_szLinkNode));
        start = ReadValue<float>(stream);
        end = ReadValue<float>(stream);
        extra = ReadValue<uint32_t>(stream);
        // Three numbers without a use here that must still be passed over; the text branch does
        // the same with discard and ignored.
        uint32_t ignored[3];
        stream->Read(ignored, sizeof(ignored));
        count = ReadValue<uint32_t>(stream);
    }
    key->m_szLinkNode[sizeof(key->m_szLinkNode) - 1] = '\0';
    key->m_bLinked = uint8_t(linked & 0xFF);
    // A key linked to its own id counts as not linked, since it cannot come after itself.
    if (key->m_nLinkId == key->m_nId)
        key->m_bLinked = 0;
    CutTypeName(typeName);
    key->m_pFxType = FindType(typeName);
    key->m_pProps = nullptr;

    // Counts beyond the scratch space are read past; the module gets the
    // records that were kept.
    count = std::min(count, BytesLeft(stream) / (text ? 1 : kBinaryPropertyBytes));
    const uint32_t kept = std::min(count, kMaxProperties);
    // Noted for ReadGroup, which clears just these records before the next key.
    m_nScratchUsed = kept;
    for (uint32_t i = 0; i < count; ++i) {
        FxProperty discard;
        ReadProperty(stream, text, i < kept ? &scratch[i] : &discard);
    }

    const float duration = group.m_tmTotalTime;
    // NaN is replaced first because clamp would pass it through. The duration comes from an
    // unsigned count and so is never below 0, as clamp requires. In a group of 2 seconds a start
    // of -1 becomes 0 and an end of 5 becomes 2.
    key->m_tmStart = std::clamp(std::isnan(start) ? 0.0f : start, 0.0f, duration);
    key->m_tmEnd = std::clamp(std::isnan(end) ? 0.0f : end, 0.0f, duration);

    const int32_t typeIndex = FindTypeIndex(typeName);
    if (typeIndex < 0 || !m_pfnCreatePropList)
        return;
    FxProps* props = m_pfnCreatePropList(typeIndex);
    if (!props)
        return;
    props->SetTimes(key->m_tmEnd - key->m_tmStart, extra);
    // A list whose parsing fails goes back to the module that made it, and the key's own settings
    // are then left untouched.
    if (!props->ParseProperties(scratch, kept)) {
        m_pfnFreePropList(props);
        return;
    }
    key->m_pProps = props;
    ParseKeyBaseProperties(key, scratch, kept);
}

// Searches in load order, so of two groups with the same name the one read first is found.
const FxGroup* ClientFXDB::FindGroup(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    for (const FxGroup* group : m_Groups)
        if (FxNamesEqual(group->m_szName, name))
            return group;
    return nullptr;
}

// The pointer leads into m_pTypes and holds only until LoadModule or Unload deletes that table.
const FxTypeEntry* ClientFXDB::FindType(const char* name) const
{
    const int32_t index = FindTypeIndex(name);
    return index < 0 ? nullptr : &m_pTypes[index];
}

int32_t ClientFXDB::FindTypeIndex(const char* name) const
{
    if (!name)
        return -1;
    for (uint32_t i = 0; i < m_nNumTypes; ++i) {
        // The stored name may fill its field without a terminator, so it is compared through a
        // copy one byte longer.
        char typeName[FxTypeEntry::kNameSize + 1] = {};
        std::memcpy(typeName, m_pTypes[i].m_szName, FxTypeEntry::kNameSize);
        if (FxNamesEqual(typeName, name))
            return int32_t(i);
    }
    return -1;
}

void ClientFXDB::DeleteEffect(FxEffectObject* effect)
{
    if (m_pfnDelete)
        m_pfnDelete(effect);
}

void ClientFXDB::SetAppFocus(bool focus)
{
    if (m_pfnSetAppFocus)
        m_pfnSetAppFocus(focus);
}

// False also when no module is loaded, in which case the callback is not remembered: it has to be
// set after Load.
bool ClientFXDB::SetCreateFunction(FxCreateCallback callback, void* user)
{
    return m_pfnSetCreateFunction ? m_pfnSetCreateFunction(callback, user) : false;
}

// Property lists go back through the module's own function, so this has to run while
// m_pfnFreePropList is still set; otherwise they would be skipped.
void ClientFXDB::FreeGroup(FxGroup* group)
{
    for (uint32_t i = 0; i < group->m_nNumKeys; ++i)
        if (group->m_pKeys[i].m_pProps && m_pfnFreePropList)
            m_pfnFreePropList(group->m_pKeys[i].m_pProps);
    delete[] group->m_pKeys;
    delete group;
}

void ClientFXDB::FreeGroups()
{
    for (FxGroup* group : m_Groups)
        FreeGroup(group);
    m_Groups.clear();
}

// The groups go before FreeModule, which clears the function that frees their lists. The type
// table may go first, since FreeGroup does not look at the keys' types.
void ClientFXDB::Unload()
{
    delete[] m_pTypes;
    m_pTypes = nullptr;
    m_nNumTypes = 0;
    FreeGroups();
    FreeModule();
}
