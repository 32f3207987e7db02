// Small helpers the windows of every area share: binding a numbered series
// of controls ("Slot1", "Slot2", ...) in one call, finding in such arrays,
// and telling the server that a window was opened or closed.
#pragma once

#include <cstdint>

class CHUDContainer;
class CHUDWindow;

// States of the GUI-control report.
enum : uint8_t {
    GUICONTROL_OPENED = 1,
    GUICONTROL_CLOSED = 2,
};

// Fills array[first] .. array[last] (inclusive; nothing when first > last)
// with the direct children named by the pattern (a printf format with one
// unsigned number) and each index. 1 when all were found; otherwise 0 after
// one console line for the first missing control, the later entries left as
// they were. The entries below first are never touched.
int32_t LoadControlArray(CHUDContainer* container, CHUDWindow** array, const char* pattern, uint32_t first,
                         uint32_t last);
// The first index whose control has the window id, else -1.
int32_t FindControlIndexById(CHUDWindow* const* array, int32_t count, int32_t windowId);
// The first index of an equal value, else -1.
int32_t FindValueIndex(const int32_t* values, int32_t count, int32_t value);
// The direct child named by the pattern and the number, or null.
CHUDWindow* FindControlByPattern(CHUDContainer* container, const char* pattern, uint32_t number);
// {6, INLMSG_C2D_REQUEST_GUICONTROL, u64 GUI flag, u8 state} to the server.
void SendGUIControl(uint8_t state, uint64_t guiFlag);
