/*
 * Declares a 64-bit size query for a file named by path.
 */
#pragma once
#include <cstdint>
uint64_t FileSize(const char* path);
