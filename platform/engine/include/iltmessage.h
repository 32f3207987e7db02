// Engine messages: reference-counted bit streams. A writer is filled field by
// field; its reader gives the fields back in write order.
#pragma once

#include "ltbasedefs.h"

class IMessageReader;

class IMessageWriter {
public:
    // New messages come with no reference; the first holder takes one.
    virtual uint32_t AddRef() = 0;
    // Answers the references left; the message is freed at 0.
    virtual uint32_t Release() = 0;

    // 1 to 32 bits of 'value', low bits first.
    virtual void WriteBits(uint32_t value, uint32_t bits) = 0;
    // 1 to 64 bits of 'value', low bits first.
    virtual void WriteBits64(uint64_t value, uint32_t bits = 64) = 0;
    // 'bits' bits of raw data, starting with the low bit of the first byte.
    virtual void WriteData(const void* data, uint32_t bits) = 0;
    // A NUL-terminated text (null writes an empty one).
    virtual void WriteString(const char* text) = 0;
    // The text of an engine string (null writes an empty one).
    virtual void WriteStringHandle(HSTRING text) = 0;
    // A reference to an engine object (null writes no object).
    virtual void WriteObject(HOBJECT object) = 0;
    // A reader over what has been written so far, with no reference taken.
    virtual IMessageReader* CreateReader() = 0;
    // Bits written so far.
    virtual uint32_t Size() const = 0;

protected:
    ~IMessageWriter() = default;
};

class IMessageReader {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    // Moves the read position to a bit (clamped to the end).
    virtual void SeekTo(uint32_t bit) = 0;
    virtual uint32_t Tell() const = 0;
    virtual uint32_t Size() const = 0;
    // Reads past the end give 0 bits.
    virtual uint32_t ReadBits(uint32_t bits) = 0;
    virtual uint64_t ReadBits64(uint32_t bits = 64) = 0;
    virtual void ReadData(void* data, uint32_t bits) = 0;
    // Copies the text into 'buffer' (truncated to size - 1, always
    // terminated) and answers the text's full length.
    virtual uint32_t ReadString(char* buffer, uint32_t size) = 0;
    // A new engine string that the caller frees; null for an empty text.
    virtual HSTRING ReadStringHandle() = 0;
    // The object, or null when it is gone or none was written.
    virtual HOBJECT ReadObject() = 0;
    // A new reader over the bits from the given position (of this reader) to
    // the end, with no reference taken; it reads from its own bit 0.
    virtual IMessageReader* CreateSubReader(uint32_t fromBit) = 0;

protected:
    ~IMessageReader() = default;
};
