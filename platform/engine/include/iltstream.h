// A file opened through the engine.
#pragma once

#include "ltbasedefs.h"

class ILTStream {
public:
    virtual LTRESULT GetLen(uint32_t* length) = 0;
    // Reads exactly 'size' bytes; LT_ERROR (and zeros) when fewer remain.
    virtual LTRESULT Read(void* data, uint32_t size) = 0;
    virtual LTRESULT GetPos(uint32_t* position) = 0;
    virtual LTRESULT SeekTo(uint32_t position) = 0;
    // Closes the file and frees the stream.
    virtual void Release() = 0;

protected:
    ~ILTStream() = default;
};
