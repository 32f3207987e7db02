// What the server and the client interface share.
#include "EngineInterfaceBase.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "EngineCore.h"
#include "kyvwin.h"

namespace {

// A file under the game folder.
class CFileStream final : public ILTStream {
public:
    // Takes over the open file, which Release closes.
    explicit CFileStream(FILE* file) : m_pFile(file) {}

    LTRESULT GetLen(uint32_t* length) override
    {
        if (!length)
            return LT_INVALIDPARAMS;
        // Measuring the length moves the file position, so it is remembered here and restored
        // below; otherwise a GetLen between two reads would make the second start at the end.
        const long position = std::ftell(m_pFile);
        std::fseek(m_pFile, 0, SEEK_END);
        const long end = std::ftell(m_pFile);
        std::fseek(m_pFile, position, SEEK_SET);
        *length = end < 0 ? 0 : uint32_t(end);
        return LT_OK;
    }
    LTRESULT Read(void* data, uint32_t size) override
    {
        if (!data && size)
            return LT_INVALIDPARAMS;
        // A size of 0 skips fread, because data may be null in that case.
        const size_t got = size ? std::fread(data, 1, size, m_pFile) : 0;
        if (got == size)
            return LT_OK;
        // A short read still fills the whole buffer: asked for 10 bytes with 4 left, it copies 4,
        // zeroes the other 6 and returns LT_ERROR.
        std::memset(static_cast<uint8_t*>(data) + got, 0, size - got);
        return LT_ERROR;
    }
    LTRESULT GetPos(uint32_t* position) override
    {
        if (!position)
            return LT_INVALIDPARAMS;
        const long at = std::ftell(m_pFile);
        *position = at < 0 ? 0 : uint32_t(at);
        return LT_OK;
    }
    LTRESULT SeekTo(uint32_t position) override
    {
        // Seeking past the end can succeed; the next Read then gets no bytes, zeroes its buffer
        // and returns LT_ERROR.
        return std::fseek(m_pFile, long(position), SEEK_SET) == 0 ? LT_OK : LT_ERROR;
    }
    void Release() override
    {
        // The file must be closed before the object goes, as the destructor does not close it. The
        // stream pointer is invalid after this call.
        std::fclose(m_pFile);
        delete this;
    }

private:
    // Private, so that callers have to end a stream through Release and cannot delete it directly.
    ~CFileStream() = default;
    FILE* m_pFile;
};

std::string FormatLine(const char* format, va_list args)
{
    if (!format)
        return {};
    // Holds 2047 characters and the terminator; vsnprintf cuts off longer text.
    char buffer[2048];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

} // namespace

template <typename Interface>
void TEngineCSBase<Interface>::PrintToConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = FormatLine(format, args);
    va_end(args);
    m_pEngine->m_Console.Print(std::move(line));
}

// Prints to the same console, in the same way, as PrintToConsole.
template <typename Interface>
void TEngineCSBase<Interface>::DebugPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = FormatLine(format, args);
    va_end(args);
    m_pEngine->m_Console.Print(std::move(line));
}

template <typename Interface>
HCONSOLEVAR TEngineCSBase<Interface>::FindConsoleVariable(const char* name)
{
    return m_pEngine->m_Console.Find(name);
}

template <typename Interface>
float TEngineCSBase<Interface>::GetConsoleVariableFloat(HCONSOLEVAR variable)
{
    // A null variable reads as 0, so a caller that does not check its handle cannot tell a missing
    // variable from one set to 0.
    return variable ? variable->m_Value : 0.0f;
}

template <typename Interface>
const char* TEngineCSBase<Interface>::GetConsoleVariableString(HCONSOLEVAR variable)
{
    // Points into the variable's own text, so copy it if it has to outlast a change of the
    // variable. A null variable gives null, not an empty string.
    return variable ? variable->m_Text.c_str() : nullptr;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::SetConsoleVariable(const char* name, const char* value)
{
    if (!name || !*name)
        return LT_INVALIDPARAMS;
    m_pEngine->m_Console.Set(name, value);
    return LT_OK;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::GetConsoleVariableCount(uint32_t* count)
{
    if (!count)
        return LT_INVALIDPARAMS;
    *count = m_pEngine->m_Console.GetVariableCount();
    return LT_OK;
}

template <typename Interface>
HSTRING TEngineCSBase<Interface>::CreateString(const char* text)
{
    return m_pEngine->m_Strings.Create(text);
}

template <typename Interface>
const char* TEngineCSBase<Interface>::GetStringData(HSTRING text)
{
    return m_pEngine->m_Strings.GetData(text);
}

template <typename Interface>
void TEngineCSBase<Interface>::FreeString(HSTRING text)
{
    m_pEngine->m_Strings.Free(text);
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::OpenFile(const char* name, ILTStream** stream)
{
    if (!stream)
        return LT_INVALIDPARAMS;
    *stream = nullptr;
    // The caller's stream pointer is already null here, so a failure from this point on leaves no
    // stale pointer behind.
    if (!name || !*name)
        return LT_INVALIDPARAMS;
    // A leading backslash names the root of the game's files, as in "\Fonts\x.ttf".
    while (*name == '\\')
        ++name;
    {
        // The observer gets the name without its leading backslashes, and before the open, so it
        // hears of missing files too. It runs with the lock held and must not call OpenFile
        // itself, which would wait on the same lock.
        std::lock_guard<std::mutex> guard(m_pEngine->m_OpenFileLock);
        if (m_pEngine->m_OpenFileObserver)
            m_pEngine->m_OpenFileObserver(name);
    }
    FILE* file = KyvOpenFile(name, "rb");
    if (!file)
        return LT_MISSINGFILE;
    *stream = new CFileStream(file);
    return LT_OK;
}

template <typename Interface>
float TEngineCSBase<Interface>::GetTime()
{
    // Reads the clock on each call, so two calls in one frame can differ, while GetFrameTime
    // returns a stored value.
    return m_pEngine->GetTime();
}

template <typename Interface>
float TEngineCSBase<Interface>::GetFrameTime()
{
    return m_pEngine->m_FrameTime;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::AddObjectLink(HOBJECT object, LTObjRefLink* link)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !link)
        return LT_INVALIDPARAMS;
    // Joins the caller's own link to the object rather than a copy, so the link must stay in
    // memory for as long as it is joined.
    link->LinkAfter(&target->m_Links);
    return LT_OK;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::GetObjectPos(HOBJECT object, LTVector* position)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !position)
        return LT_INVALIDPARAMS;
    *position = target->m_Position;
    return LT_OK;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::SetObjectPos(HOBJECT object, const LTVector* position)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !position)
        return LT_INVALIDPARAMS;
    // Moves go through the object store instead of writing m_Position here; the rotation below is
    // written directly.
    m_pEngine->m_Objects.PlaceObject(*target, *position);
    return LT_OK;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::GetObjectRotation(HOBJECT object, LTRotation* rotation)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !rotation)
        return LT_INVALIDPARAMS;
    *rotation = target->m_Rotation;
    return LT_OK;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::SetObjectRotation(HOBJECT object, const LTRotation* rotation)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !rotation)
        return LT_INVALIDPARAMS;
    target->m_Rotation = *rotation;
    return LT_OK;
}

// The method bodies are in this file and the header declares both instantiations extern, so these
// lines provide the code that other files link to. Another interface type would need a line both
// here and there.
template class TEngineCSBase<ILTServer>;
template class TEngineCSBase<ILTClient>;
