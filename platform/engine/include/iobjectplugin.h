// The world editor's plug-in of an object class: fills the editor's lists of
// choices for a property and names the model that previews a property value.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

class IObjectPlugin {
public:
    virtual ~IObjectPlugin() = default;
    // Fills 'strings' (each a buffer of maxLength characters; *count in use,
    // at most maxCount) for the property; LT_OK when the list was filled,
    // LT_UNSUPPORTED otherwise.
    virtual LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                        uint32_t* count, uint32_t maxCount, uint32_t maxLength)
    {
        (void)resourceFolder;
        (void)propertyName;
        (void)strings;
        (void)count;
        (void)maxCount;
        (void)maxLength;
        return LT_UNSUPPORTED;
    }
    // The model file (at most length - 1 characters) and its dimensions that
    // preview an object whose property has this value; LT_OK when one was
    // given, LT_UNSUPPORTED otherwise.
    virtual LTRESULT GetPreviewModel(const char* resourceFolder, const char* propertyValue, char* fileName,
                                     int32_t length, LTVector* dims)
    {
        (void)resourceFolder;
        (void)propertyValue;
        (void)fileName;
        (void)length;
        (void)dims;
        return LT_UNSUPPORTED;
    }
    virtual LTRESULT PostHook(const char* resourceFolder)
    {
        (void)resourceFolder;
        return LT_UNSUPPORTED;
    }
};
