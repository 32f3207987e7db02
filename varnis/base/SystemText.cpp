/*
 * Passes plain texts on to one installed sink, which is not owned and must be cleared before it is
 * destroyed.
 */
#include "SystemText.h"

namespace {

ISystemTextSink* g_pSystemTextSink = nullptr;

} // namespace

void SetSystemTextSink(ISystemTextSink* sink)
{
    g_pSystemTextSink = sink;
}

ISystemTextSink* GetSystemTextSink()
{
    return g_pSystemTextSink;
}

void ShowSystemText(const char* text)
{
    if (g_pSystemTextSink && text)
        g_pSystemTextSink->ShowSystemText(text);
}
