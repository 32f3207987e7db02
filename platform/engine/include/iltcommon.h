// The engine's common interface ("ILTCommon.Server", "ILTCommon.Client").
#pragma once

#include "iltmessage.h"
#include "ltbasedefs.h"

class ILTCommon : public IBase {
public:
    // A new message writer with no reference taken.
    virtual LTRESULT CreateMessage(IMessageWriter** message) = 0;
    // Flag word 'kind' of the object becomes (old & ~mask) | (flags & mask).
    virtual LTRESULT SetObjectFlags(HOBJECT object, uint32_t kind, uint32_t flags, uint32_t mask) = 0;
    virtual LTRESULT GetObjectFlags(HOBJECT object, uint32_t kind, uint32_t* flags) = 0;
    // How many times any object's flag words changed so far, an object's
    // creation and a change of its kind counted as a change: a caller that
    // set flags, or picked objects by flags and kind, can tell that none
    // changed since when the count is the same.
    virtual LTRESULT GetObjectFlagChanges(uint64_t* count)
    {
        (void)count;
        return LT_UNSUPPORTED;
    }
    // How many times any object was placed so far: made, removed or moved
    // to another position. A caller that worked something out from objects'
    // positions can tell that none changed since when the count is the same.
    virtual LTRESULT GetObjectPlacements(uint64_t* count)
    {
        (void)count;
        return LT_UNSUPPORTED;
    }
    // The object's type (OT_*).
    virtual LTRESULT GetObjectType(HOBJECT object, uint32_t* type) = 0;
    // Two of the engine's per-object surface values, asked with a value the
    // segment tests hand over.
    virtual LTRESULT QueryObjectItem(HOBJECT object, uint32_t value, uint32_t* item) = 0;
    virtual LTRESULT QueryObjectItemB(HOBJECT object, uint32_t value, uint32_t* item) = 0;
    // The object takes the model file, skins and render styles of the record.
    virtual LTRESULT SetObjectFilenames(HOBJECT object, ObjectCreateStruct* record) = 0;
    // One file of the object: kind 0 the model, 1 a skin, 2 a render style,
    // at that index.
    virtual LTRESULT SetObjectFile(HOBJECT object, uint32_t kind, uint32_t index, const char* name)
    {
        (void)object;
        (void)kind;
        (void)index;
        (void)name;
        return LT_UNSUPPORTED;
    }
    // The object's extent vector (its half dimensions).
    virtual LTRESULT GetObjectVectorValue(HOBJECT object, LTVector* value) = 0;
    // The user dimensions the model gives one of its animations.
    virtual LTRESULT GetModelAnimUserDims(HOBJECT object, LTVector* dims, HMODELANIM animation)
    {
        (void)object;
        (void)dims;
        (void)animation;
        return LT_UNSUPPORTED;
    }

    // Splits the next line of '*text' into tokens separated by blanks
    // (double quotes keep blanks inside a token). The tokens are copied,
    // NUL-terminated, into 'buffer'; 'tokens' gets up to 'maxTokens' of them
    // and 'tokenCount' how many. '*text' moves past the line. LT_OK when a
    // line (perhaps empty) was read, LT_FINISHED at the end of the text.
    virtual LTRESULT ParseTokens(const char** text, char* buffer, uint32_t bufferSize, const char** tokens,
                                 uint32_t maxTokens, uint32_t* tokenCount);

protected:
    ~ILTCommon() = default;
};

inline LTRESULT ILTCommon::ParseTokens(const char** text, char* buffer, uint32_t bufferSize, const char** tokens,
                                       uint32_t maxTokens, uint32_t* tokenCount)
{
    if (tokenCount)
        *tokenCount = 0;
    if (!text || !*text || !**text || !buffer || bufferSize == 0 || !tokens || !tokenCount)
        return LT_FINISHED;
    const char* cursor = *text;
    uint32_t used = 0;
    while (*cursor && *cursor != '\n') {
        while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r')
            ++cursor;
        if (!*cursor || *cursor == '\n')
            break;
        // Room for at least one character and the NUL, and a token slot.
        const bool keep = *tokenCount < maxTokens && used + 1 < bufferSize;
        char* start = buffer + used;
        bool quoted = false;
        while (*cursor && *cursor != '\n' && (quoted || (*cursor != ' ' && *cursor != '\t' && *cursor != '\r'))) {
            if (*cursor == '"')
                quoted = !quoted;
            else if (keep && used + 1 < bufferSize)
                buffer[used++] = *cursor;
            ++cursor;
        }
        if (keep) {
            buffer[used++] = '\0';
            tokens[(*tokenCount)++] = start;
        }
    }
    if (*cursor == '\n')
        ++cursor;
    *text = cursor;
    return LT_OK;
}
