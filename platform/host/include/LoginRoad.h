// The login road as the client module would walk it, for the host's
// --login-road mode: requests {6, event, ...} to the server shell, each
// notification {7, event, ...} printed by its event name as it arrives, from
// the connect request to the character in the world and logged out again.
#pragma once

#include <cstdint>

class CKyvEngine;
class CKyvHost;

// 0 when the road was walked to its end, 1 when it stopped or timed out.
int RunLoginRoad(CKyvEngine& engine, CKyvHost& host, uint16_t loginPort, uint32_t timeoutMs);
