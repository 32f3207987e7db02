// System messages, reached from every layer. The server shell's system
// messenger sits above all of them, so it installs itself here when it is
// made; code below shows a message through these calls. Nothing is shown
// while no messenger is installed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KyvFormat.h"

class SystemErrorMessage;

class ISystemMessageSink {
public:
    virtual ~ISystemMessageSink() = default;
    // The code's text formatted with the arguments; the formatter checks
    // every conversion against them.
    virtual void ShowSystemMessageV(uint32_t code, const KyvFormatArg* args, size_t count) = 0;
    // A text as it stands (never a format) as the bottom prompt.
    virtual void ShowSystemText(const char* text) = 0;
    // A server's coded error notice with its own arguments.
    virtual void ShowSystemErrorMessage(const SystemErrorMessage& message) = 0;
};

// The installed messenger, or null.
void SetSystemMessageSink(ISystemMessageSink* sink);
ISystemMessageSink* GetSystemMessageSink();

template <typename... Args>
void ShowSystemMessage(uint32_t code, const Args&... args)
{
    ISystemMessageSink* sink = GetSystemMessageSink();
    if (!sink)
        return;
    const KyvFormatArg packed[] = {KyvFormatArg::Make(args)..., KyvFormatArg::Make(0)};
    sink->ShowSystemMessageV(code, packed, sizeof...(Args));
}

// A null text shows nothing.
void ShowSystemText(const char* text);
void HandleSystemErrorMessage(const SystemErrorMessage& message);
