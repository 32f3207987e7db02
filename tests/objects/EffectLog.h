// The client effects the server side started and ended, read back from the
// recorded messages as one line each, oldest first:
//   "play <name> on <object id> <flags>"   (message 25 to every client)
//   "end <name> on <object id> <value>"    (positional message 102)
#pragma once

#include <string>
#include <vector>

#include "WorldTestSupport.h"

inline std::vector<std::string> EffectLines(const CKyvEngine& engine)
{
    std::vector<std::string> lines;
    for (const CRecordedMessage& message : engine.GetRecordedMessages()) {
        if (message.m_Route == EMessageRoute::ToClient && message.GetGroup() == 25) {
            BitCursor read(message, 32);
            const uint32_t object = read.U();
            const std::string name = read.S();
            const uint32_t flags = read.U();
            lines.push_back("play " + name + " on " + std::to_string(object) + " " + std::to_string(flags));
        } else if (message.m_Route == EMessageRoute::Positional) {
            BitCursor read(message);
            if (read.U(8) != 102)
                continue;
            const std::string name = read.S();
            const uint32_t object = read.U();
            if (read.U(8))
                read.S();
            const uint32_t value = read.U();
            lines.push_back("end " + name + " on " + std::to_string(object) + " " + std::to_string(value));
        }
    }
    return lines;
}
