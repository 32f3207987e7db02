// libFuzzer target: hostile bytes into the rich-text markup readers (a rich
// label, the rich edit box's paste, the document reader and its nesting
// measure) and the item-link tag check (RichTextInput.h).
#include <cstdlib>

#include "RichTextInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One world for the whole run.
    static fuzz::RichTextWorld* world = new fuzz::RichTextWorld();
    if (!fuzz::FeedRichTextInput(*world, data, size))
        std::abort();
    return 0;
}
