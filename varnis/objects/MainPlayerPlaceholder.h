// PLACEHOLDER for the server object manager's main player: the character
// data the specs read and write through CServerObjectMgr::SetMainPlayerData,
// GetPlayerCharData and GetPlayerId.
// It keeps the data only; there is no player object to move or animate.
#pragma once

#include <cstdint>

struct CHAR_DATA;

// Null until character data has been set.
const CHAR_DATA* GetPlayerCharData();
// The main player's 64-bit id (its character id, high word 0); 0 without data.
uint64_t GetPlayerId();
void SetMainPlayerData(uint64_t objectId, const CHAR_DATA& data, int refresh);
void ClearMainPlayerData();
