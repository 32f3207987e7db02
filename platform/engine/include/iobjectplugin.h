// The world editor's plug-in of an object class: fills the editor's lists of
// choices for a property.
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
};
