// libFuzzer target: hostile bytes into the chat line readers: the line
// formatting of the chat views and the loudspeaker, the chat line message
// reader, other players' content filter, colour codes and the coin token
// (ChatLineInput.h).
#include <cstdlib>

#include "ChatLineInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One world for the whole run.
    static fuzz::ChatLineWorld* world = new fuzz::ChatLineWorld();
    if (!fuzz::FeedChatLineInput(*world, data, size))
        std::abort();
    return 0;
}
