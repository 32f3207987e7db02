// Hostile bytes read as a data-table stream. The first input byte picks how:
//   0  the rest is a stream read without a definition
//   1  the rest is a stream read against the fixed definition below
//   2  the rest is a u16 length, a definition of that length, then a stream
//      read against it
// Binary and XML streams are told apart by their own header. Shared by the
// libFuzzer target, the seed writer and the deterministic test.
#pragma once

#include "LocalDataLoader.h"
#include "XdsWriter.h"
#include "xds.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fuzz {

enum : uint8_t { kStreamAlone = 0, kStreamWithDefinition = 1, kStreamWithItsDefinition = 2 };

// The game's shape: the record "LocalData" holding an array element of a
// structure, a fixed element and a nested record with an attribute.
inline const std::vector<uint8_t>& StreamDefinition()
{
    static const std::vector<uint8_t> definition =
        kyvtest::XdsDsdWriter()
            .Name("Test")
            .Record("LocalData", 256, 2)
            .StructType("Item", 257, {{"nId", 37, 1}, {"szName", 32, 6}, {"cFlag", 32, 1}, {"iValue", 36, 1}})
            .ArrayType("_xdsType1", 258, 257, 2)
            .Element("g_Item", 259, 258)
            .Element("fixed", 260, 36)
            .Record("Inner", 261, 1)
            .Attribute("attr", 262, 36)
            .Definition();
    return definition;
}

namespace detail {

inline int IgnoreError(const char*)
{
    return 0;
}

// Every byte handed out is read, so that a block shorter than its size
// shows under the address sanitizer.
inline void TouchRecord(void* context, uint16_t, const void* data, uint32_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (uint32_t i = 0; data && i < size; ++i)
        sum += bytes[i];
    *static_cast<uint32_t*>(context) += sum;
}

} // namespace detail

// Reads the stream to its end (at most a bounded number of records) and
// frees everything. False only when the reader broke a promise it checks.
inline bool ReadDataStreamInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return true;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    const uint8_t* definition = nullptr;
    size_t definitionLength = 0;
    if (mode == kStreamWithDefinition) {
        definition = StreamDefinition().data();
        definitionLength = StreamDefinition().size();
    } else if (mode == kStreamWithItsDefinition) {
        if (size < 2)
            return true;
        definitionLength = size_t(data[0]) | size_t(data[1]) << 8;
        data += 2;
        size -= 2;
        if (definitionLength > size)
            definitionLength = size;
        definition = data;
        data += definitionLength;
        size -= definitionLength;
    }
    const xdsErrorHookFn previous = xdsSetErrorHook(&detail::IgnoreError);
    // The stream reads from a file; a copy of the bytes in memory serves.
    std::vector<uint8_t> copy(data, data + size);
    FILE* file = copy.empty() ? nullptr : fmemopen(copy.data(), copy.size(), "rb");
    if (file) {
        if (CxdsStream* stream = xdsOpen(file, "LocalDatas", definition, definitionLength, 'r')) {
            uint32_t sum = 0;
            xdsSetRecordHandler(stream, &detail::TouchRecord, &sum);
            for (int i = 0; i < 256 && xdsReadRecord(stream); ++i) {
            }
            xdsClose(stream);
        }
        std::fclose(file);
    }
    FreeLocalDataLoader();
    xdsSetErrorHook(previous);
    return true;
}

} // namespace fuzz
