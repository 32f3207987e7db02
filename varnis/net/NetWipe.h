// Wiping memory that held a secret (a password on its way to the server).
#pragma once

#include "PacketBuffer.h"

#include <cstddef>
#include <string>

// Overwrites n bytes with zeros in a way the compiler keeps.
void WipeBytes(void* bytes, size_t n);
void WipeString(std::string& text);
// Every byte the buffer's block can hold.
void WipeBuffer(CPacketBuffer* buffer);
void WipeBlock(PacketBlock* block);
