// The built-in stream definition "LocalData" against which every table file is
// read: the header, the record "LocalData" and, per record type, its structure,
// array and element. Generated from records.txt.
#pragma once

#include <cstdint>

extern const uint8_t g_LocalDataDefinition[];
extern const uint32_t g_LocalDataDefinitionSize;
