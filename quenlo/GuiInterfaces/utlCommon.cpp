/*
 * Small helpers for windows: finding child controls by numbered names, searching arrays, and
 * sending a GUI control request to the server. The name finders share FormatControlName, which
 * refuses a null pattern and empty or overlong names.
 */
#include "utlCommon.h"

#include <string>

#include "ClientInterfaces.h"
#include "HUDContainer.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ShellMessages.h"
#include "iltclient.h"

namespace {

// The longest names the two finders format (their buffers hold one more).
constexpr size_t kArrayNameMax = 127;
constexpr size_t kPatternNameMax = 255;

// The name, or false when the pattern gives none that fits.
bool FormatControlName(std::string& name, const char* pattern, uint32_t number, size_t maxLength)
{
    if (!pattern)
        return false;
    FormatA(name, pattern, number);
    return !name.empty() && name.size() <= maxLength;
}

} // namespace

// Slots are indexed by the control's number, not from 0: first 3 and last 5 fill array[3] to
// array[5], so the array needs last + 1 slots. A failure returns 0 with the earlier slots already
// filled.
int32_t LoadControlArray(CHUDContainer* container, CHUDWindow** array, const char* pattern, uint32_t first,
                         uint32_t last)
{
    if (!container || !array)
        return 0;
    std::string name;
    // The 64-bit counter lets the loop end even when last is the largest uint32_t. If first
    // exceeds last, nothing is loaded and the result is 1.
    for (uint64_t i = first; i <= last; ++i) {
        if (!FormatControlName(name, pattern, uint32_t(i), kArrayNameMax))
            return 0;
        array[i] = container->GetChildByName(name.c_str());
        if (!array[i]) {
            if (g_pLTClient)
                g_pLTClient->PrintToConsole("Load Control Failed %s, File %s, Line %d", "pWinArray[ndx]",
                                            "utlCommon", 19);
            return 0;
        }
    }
    return 1;
}

int32_t FindControlIndexById(CHUDWindow* const* array, int32_t count, int32_t windowId)
{
    // Empty slots are skipped, and the first match wins. A null array gives -1.
    for (int32_t i = 0; array && i < count; ++i)
        if (array[i] && array[i]->GetID() == windowId)
            return i;
    return -1;
}

int32_t FindValueIndex(const int32_t* values, int32_t count, int32_t value)
{
    for (int32_t i = 0; values && i < count; ++i)
        if (values[i] == value)
            return i;
    return -1;
}

CHUDWindow* FindControlByPattern(CHUDContainer* container, const char* pattern, uint32_t number)
{
    std::string name;
    if (!container || !FormatControlName(name, pattern, number, kPatternNameMax))
        return nullptr;
    return container->GetChildByName(name.c_str());
}

void SendGUIControl(uint8_t state, uint64_t guiFlag)
{
    // The flag is written before the state, and the receiver must read them in that order.
    CShellRequest(INLMSG_C2D_REQUEST_GUICONTROL).U64(guiFlag).Bits(state, 8).ToServer(0);
}
