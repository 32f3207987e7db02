// MessageBoxA: no window system here, so a box is recorded and answered with
// OK at once; tests read the record back.
#include "kyvwin.h"

#include <mutex>

namespace {

std::mutex g_boxLock;
KyvMessageBoxRecord& Record()
{
    static auto* record = new KyvMessageBoxRecord;
    return *record;
}

} // namespace

extern "C" int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type)
{
    std::lock_guard<std::mutex> guard(g_boxLock);
    KyvMessageBoxRecord& record = Record();
    ++record.count;
    record.window = window;
    record.text = text ? text : "";
    record.caption = caption ? caption : "";
    record.type = type;
    return IDOK;
}

KyvMessageBoxRecord KyvGetMessageBoxRecord()
{
    std::lock_guard<std::mutex> guard(g_boxLock);
    return Record();
}

void KyvResetMessageBoxRecord()
{
    std::lock_guard<std::mutex> guard(g_boxLock);
    Record() = KyvMessageBoxRecord();
}
