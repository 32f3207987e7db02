/*
 * Collects effect names from .fcf files into string slots supplied by the caller. ListEffectNames
 * walks the ClientFX folder and passes each file to ReadEffectFileNames, which looks at the first
 * bytes to choose the text or the binary parser. Both parsers pull fields through CEffectFile,
 * strictly in file order, and append names through CNameList. The caller's counter is the only
 * shared position: nothing here resets it, so it must be set before the first call, and names from
 * successive files follow one another.
 */
#include "EffectFileNames.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "KyvNarrowText.h"
#include "kyvwin.h"

namespace {

// The room for a label or a value word, and for the rest of a line.
constexpr int kWordSize = 256;
constexpr int kLineSize = 257;

// Holds only pointers to the caller's slots and counter, so several instances over the same
// counter continue one list. ListEffectNames relies on this: its own list and the one made for
// each file append in turn.
class CNameList {
public:
    CNameList(char** strings, uint32_t* count, uint32_t maxCount, uint32_t maxLength)
        : m_pStrings(strings), m_pCount(count), m_MaxCount(maxCount), m_MaxLength(maxLength)
    {
    }
    bool IsFull() const { return *m_pCount >= m_MaxCount; }
    uint32_t MaxLength() const { return m_MaxLength; }
    // Takes the next slot, cut to the slot's length.
    bool Add(const char* text)
    {
        // The zero check must come before the length is computed, because m_MaxLength - 1 would
        // wrap around. The limit includes the terminator: with 8, "Explosion" is stored as
        // "Explosi".
        if (IsFull() || m_MaxLength == 0)
            return false;
        char* slot = m_pStrings[*m_pCount];
        const size_t length = strnlen(text, m_MaxLength - 1);
        std::memcpy(slot, text, length);
        slot[length] = '\0';
        ++*m_pCount;
        return true;
    }

private:
    char** m_pStrings;
    uint32_t* m_pCount;
    uint32_t m_MaxCount;
    uint32_t m_MaxLength;
};

// Every read is bounded by its buffer and fails at the end of the file.
class CEffectFile {
public:
    explicit CEffectFile(FILE* file) : m_pFile(file) {}

    bool LabelAndInt(int* value)
    {
        char label[kWordSize];
        return std::fscanf(m_pFile, "%255s %i", label, value) == 2;
    }
    bool LabelAndUnsigned(unsigned long* value)
    {
        char label[kWordSize];
        return std::fscanf(m_pFile, "%255s %lu", label, value) == 2;
    }
    // A label, one character, then the rest of the line without its line
    // feed.
    bool LabelAndLine(char* line)
    {
        char label[kWordSize];
        // The single fgetc takes the separator after the label, so fgets starts at the value and
        // keeps any spaces inside it.
        if (std::fscanf(m_pFile, "%255s", label) != 1 || std::fgetc(m_pFile) == EOF)
            return false;
        if (!std::fgets(line, kLineSize, m_pFile))
            return false;
        const size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n')
            line[length - 1] = '\0';
        return true;
    }
    // Three label-integer pairs and a label-unsigned pair; the last value.
    bool Properties(unsigned long* last)
    {
        // The three integers share one variable because their values are dropped; they are read
        // only to reach the fourth pair.
        int value = 0;
        return LabelAndInt(&value) && LabelAndInt(&value) && LabelAndInt(&value) && LabelAndUnsigned(last);
    }
    bool U32(uint32_t* value)
    {
        // Built byte by byte, lowest first, so the result does not depend on the machine's byte
        // order: 01 02 00 00 gives 1 + 2 * 256 = 513.
        uint8_t bytes[4];
        if (std::fread(bytes, 1, 4, m_pFile) != 4)
            return false;
        *value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        return true;
    }
    bool Skip(uint32_t bytes) { return std::fseek(m_pFile, long(bytes), SEEK_CUR) == 0; }
    bool Bytes(char* target, uint32_t size) { return std::fread(target, 1, size, m_pFile) == size; }

private:
    FILE* m_pFile;
};

int ReadTextForm(CEffectFile& file, CNameList& list)
{
    int siblings = 0;
    if (!file.LabelAndInt(&siblings) || siblings == 0)
        return 0;
    char line[kLineSize];
    if (!file.LabelAndLine(line)) // the group's name
        return 0;
    unsigned long last = 0;
    if (!file.Properties(&last))
        return 0;
    // A zero here ends the parse as a success with no names added, whereas a zero effect count
    // below is a failure.
    if (last == 0)
        return 1;
    unsigned long effects = 0;
    if (!file.LabelAndUnsigned(&effects) || effects == 0)
        return 0;
    for (unsigned long i = 0; i < effects; ++i) {
        // A full list fails the file only when a further name turns up; a file whose last name
        // takes the last slot still succeeds.
        if (!file.LabelAndLine(line) || list.IsFull())
            return 0;
        list.Add(line);
        if (!file.Properties(&last))
            return 0;
    }
    return 1;
}

int ReadBinaryForm(CEffectFile& file, CNameList& list)
{
    uint32_t value = 0;
    if (!file.U32(&value) || value == 0)
        return 0;
    uint32_t length = 0;
    if (!file.U32(&length) || !file.Skip(length) || !file.Skip(8))
        return 0;
    if (!file.U32(&value) || !file.Skip(4))
        return 0;
    if (value == 0)
        return 1;
    uint32_t effects = 0;
    if (!file.U32(&effects) || effects == 0)
        return 0;
    // A count with the top bit set is negative as a signed number, such as 0xFFFFFFFF for -1, and
    // counts as no effects instead of starting a huge loop.
    if (int32_t(effects) < 0)
        return 1;
    std::string name;
    for (uint32_t i = 0; i < effects; ++i) {
        if (!file.U32(&length))
            return 0;
        // An overlong name is replaced by a marker, but its bytes must still be skipped to keep
        // the next fields aligned. This check also bounds the allocation below by the slot length.
        if (length > list.MaxLength()) {
            name = "<error> - FxName too long!";
            if (!file.Skip(length))
                return 0;
        } else {
            name.assign(length, '\0');
            if (!file.Bytes(name.data(), length))
                return 0;
        }
        if (list.IsFull())
            return 0;
        // Passing c_str() ends the name at its first zero byte, so a terminator stored in the file
        // does no harm.
        list.Add(name.c_str());
        if (!file.Skip(16))
            return 0;
    }
    return 1;
}

} // namespace

int ReadEffectFileNames(const char* path, char** strings, uint32_t* count, uint32_t maxCount, uint32_t maxLength)
{
    if (!path || !strings || !count)
        return 0;
    FILE* handle = KyvOpenFile(path, "rb");
    if (!handle)
        return 0;
    // The tenth byte stays zero and ends the string. A file shorter than nine bytes is handed to
    // the binary parser.
    char head[10] = {};
    const bool text = std::fread(head, 1, 9, handle) == 9 && CompareNoCaseN(head, "Siblings:", 9) == 0;
    // Both parsers expect to start at the first byte, so the nine bytes just examined must be
    // given back.
    std::rewind(handle);
    CEffectFile file(handle);
    CNameList list(strings, count, maxCount, maxLength);
    const int result = text ? ReadTextForm(file, list) : ReadBinaryForm(file, list);
    std::fclose(handle);
    return result;
}

LTRESULT ListEffectNames(const char* resourceFolder, char** strings, uint32_t* count, uint32_t maxCount,
                         uint32_t maxLength)
{
    if (!strings || !count)
        return LT_UNSUPPORTED;
    const std::string folder = resourceFolder ? resourceFolder : "";
    CNameList list(strings, count, maxCount, maxLength);
    list.Add("<none>");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\ClientFX\\*.fcf").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        list.Add("<error> - Couldn't locate a .fcf!");
        return LT_UNSUPPORTED;
    }
    LTRESULT result = LT_OK;
    do {
        const std::string path = folder + "\\ClientFX\\" + found.cFileName;
        // The first file that fails ends the walk, but names added before that stay in the list
        // and in the count. Leaving by break still reaches FindClose.
        if (!ReadEffectFileNames(path.c_str(), strings, count, maxCount, maxLength)) {
            result = LT_UNSUPPORTED;
            break;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return result;
}
