// The texts the player sees by message code, and plain system texts, for the
// code below the server shell: the shell's system messenger shows them while
// it lives (it installs itself here); without it nothing is shown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KyvFormat.h"

class ISystemTextSink {
public:
    // The code's text formatted with the arguments, which are checked
    // against every conversion of the text.
    virtual void ShowSystemMessageV(uint32_t code, const KyvFormatArg* args, size_t count) = 0;
    // A text as it stands (never a format) as the bottom prompt.
    virtual void ShowSystemText(const char* text) = 0;

protected:
    ~ISystemTextSink() = default;
};

// Null clears the sink.
void SetSystemTextSink(ISystemTextSink* sink);
ISystemTextSink* GetSystemTextSink();

template <typename... Args>
void ShowSystemMessage(uint32_t code, const Args&... args)
{
    if (ISystemTextSink* sink = GetSystemTextSink()) {
        const KyvFormatArg packed[] = {KyvFormatArg::Make(args)..., KyvFormatArg::Make(0)};
        sink->ShowSystemMessageV(code, packed, sizeof...(Args));
    }
}

void ShowSystemText(const char* text);
