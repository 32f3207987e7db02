// The client's flight display.
#pragma once

// Tells the client to revert its fly view range (engine message 264 {8-bit 1,
// 32-bit 0}) and that the flying state is off ({7, INLMSG_FLYSTATE, 32-bit
// 2048, 1-bit 0}).
void ResetFlightState();
