/*
 * Holds the client stamp in one process-wide atomic, so threads can read and set it without a
 * lock.
 */
#include "WorldMessagesByHand.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_nClientStamp{WorldEnterMessage::kDefaultClientStamp};
}

uint32_t WorldEnterMessage::GetClientStamp() { return g_nClientStamp.load(std::memory_order_relaxed); }
void WorldEnterMessage::SetClientStamp(uint32_t stamp) { g_nClientStamp.store(stamp, std::memory_order_relaxed); }
