// The installed system messenger.
#include "SystemMessageSink.h"

namespace {
// Passes texts and error notices on to one installed messenger. The pointer is not owned, so it
// must be set to null before the messenger is destroyed.
ISystemMessageSink* g_pSink = nullptr;
}

void SetSystemMessageSink(ISystemMessageSink* sink)
{
    g_pSink = sink;
}

ISystemMessageSink* GetSystemMessageSink()
{
    return g_pSink;
}

void ShowSystemText(const char* text)
{
    if (g_pSink && text)
        g_pSink->ShowSystemText(text);
}

void HandleSystemErrorMessage(const SystemErrorMessage& message)
{
    if (g_pSink)
        g_pSink->ShowSystemErrorMessage(message);
}
