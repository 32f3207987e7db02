// The table stream loader: reads one table file against the built-in
// definition "LocalData" and routes its element to the table waiting for it.
// It owns the stream layer's two arenas.
#pragma once

#include "LocalDataContainer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CxdsArena;

void OnLocalDataStreamRecord(uint16_t id, const void* data, uint32_t size);
void DispatchLocalDataRecord(uint16_t id, const void* data, uint32_t size);
void RegisterPendingLocalData(ILocalData* table);
std::vector<ILocalData*>* GetPendingLocalDataList();
void ResetLocalDataLoader();
void FreeLocalDataLoader();

// The loader's arenas (created on first use).
CxdsArena* GetLocalDataArena(bool temporary);

// The built-in stream definition "LocalData".
const uint8_t* GetLocalDataDefinition(size_t* length);
