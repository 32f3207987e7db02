/*
 * Turns the text references stored in guide labels into live windows and screen points. Window
 * paths have two readers: the condition reader splits the text into strings first and then walks
 * them, while the target reader parses in place and also understands list cells and tree views.
 * They differ on stray separators: an empty element after the first ends the condition reader's
 * walk without a window, and the target reader skips it. Both start at the world screen's top
 * windows and keep nothing between calls, so a result reflects the windows as they are at that
 * moment.
 */
#include "GuideLabelTargets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClientHUDBinding.h"
#include "HUDContainer.h"
#include "HUDLVItem.h"
#include "HUDListView.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDTreeView.h"
#include "HUDTreeViewWindow.h"
#include "HUDWindow.h"
#include "HUDWindowManager.h"
#include "HUDSlot.h"
#include "MallGuiProxy.h"

namespace {

constexpr size_t kGuidePathElementMax = 255;

CHUDScreen* GuideWorldScreen()
{
    CHUDWindowManager* windows = GetWindowManager();
    return windows ? windows->FindScreen(kScreenWorld) : nullptr;
}

// The cast gives null for a null parent as well as for a window that is no CHUDContainer, so the
// previous lookup's result can be passed on unchecked. An empty name is refused before the lookup.
CHUDWindow* GuideChild(CHUDWindow* parent, const char* name)
{
    auto* container = dynamic_cast<CHUDContainer*>(parent);
    return container && *name ? container->GetChildByName(name) : nullptr;
}

// The condition reader's elements; false for a text it does not accept.
bool SplitConditionPath(const char* text, std::vector<std::string>& elements)
{
    elements.clear();
    if (!text)
        return false;
    const std::string path(text);
    const size_t first = path.find('&');
    if (first == std::string::npos)
        return false;
    // Positions count from the start of the text: "&A&B" has its second "&" at 2 and passes, "&&B"
    // has it at 1 and fails. Characters before the first "&" are dropped.
    const size_t second = path.find('&', first + 1);
    if (second != std::string::npos && (second < 2 || second > kGuidePathElementMax))
        return false;
    size_t at = first + 1;
    for (;;) {
        const size_t next = path.find('&', at);
        const std::string element = path.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (element.size() > kGuidePathElementMax)
            return false;
        elements.push_back(element);
        if (next == std::string::npos)
            return true;
        at = next + 1;
    }
}

// The window of each element in turn; false when one is missing (or, with
// 'visible', hidden).
bool WalkConditionPath(const char* text, bool visible, CHUDWindow** last)
{
    std::vector<std::string> elements;
    CHUDScreen* screen = GuideWorldScreen();
    if (!SplitConditionPath(text, elements) || !screen)
        return false;
    CHUDWindow* window = screen->FindTopWindowByName(elements[0].c_str());
    for (size_t i = 1; window && i < elements.size(); ++i) {
        // Checks the parent before stepping into it; the last window has no next step, so its own
        // test follows the loop.
        if (visible && !window->IsVisible())
            return false;
        window = GuideChild(window, elements[i].c_str());
    }
    if (!window || (visible && !window->IsVisible()))
        return false;
    if (last)
        *last = window;
    return true;
}

} // namespace

HUD_POSITION GetGuideNoTargetPoint()
{
    // Without a HUD system the size falls back to 1024 x 768, which gives the point (512, 1536).
    HUD_SIZE screen(1024, 768);
    if (CHUDSystem* hud = GetHUDSystem())
        screen = hud->GetScreenSize();
    return HUD_POSITION(screen.width / 2, screen.height * 2);
}

CHUDWindow* FindWindowByPath(const char* text)
{
    CHUDWindow* window = nullptr;
    return WalkConditionPath(text, false, &window) ? window : nullptr;
}

int IsWindowPathVisible(const char* text)
{
    return WalkConditionPath(text, true, nullptr) ? 1 : 0;
}

CHUDWindow* FindPathTopWindow(const char* text)
{
    std::vector<std::string> elements;
    CHUDScreen* screen = GuideWorldScreen();
    if (!SplitConditionPath(text, elements) || !screen)
        return nullptr;
    return screen->FindTopWindowByName(elements[0].c_str());
}

HUD_POSITION GetWindowPathTarget(const char* text)
{
    const HUD_POSITION none = GetGuideNoTargetPoint();
    CHUDScreen* screen = GuideWorldScreen();
    if (!text || !screen)
        return none;
    // Every pointing label walks its path every frame: the elements are read
    // in place, each copied into a buffer on the stack. An element longer than
    // a window name can be names nothing.
    char element[kGuidePathElementMax + 1];
    CHUDWindow* window = nullptr;
    bool top = true;
    for (const char* at = text; *at;) {
        const char* end = std::strchr(at, '&');
        if (!end)
            end = at + std::strlen(at);
        const size_t length = size_t(end - at);
        const char* from = at;
        // Steps past the separator before the skip of empty elements below, so that the loop
        // advances on that path too; at the end of the text it stays on the terminator and the
        // loop stops.
        at = *end ? end + 1 : end;
        if (length == 0)
            continue;
        if (length > kGuidePathElementMax)
            return none;
        std::memcpy(element, from, length);
        element[length] = 0;
        char* suffix = std::strchr(element, '#');
        if (suffix)
            *suffix++ = 0;
        // The first non-empty element is sought among the top windows, later ones among the
        // children of the window found last.
        window = top ? screen->FindTopWindowByName(element) : GuideChild(window, element);
        top = false;
        if (!window || !window->IsVisible())
            return none;
        if (auto* list = dynamic_cast<CHUDListView*>(window)) {
            if (!suffix)
                continue;
            int column = 0, row = 0, data = 0;
            // For "C1R4D2501" this reads column 1, row 4 and data 2501, and the cell is looked up
            // by column 1 and data 2501. Fewer than three numbers give the no-target point.
            if (std::sscanf(suffix, "C%dR%dD%d", &column, &row, &data) != 3)
                return none;
            CHUDLVItem* cell = list->FindItem(column, uint32_t(data));
            window = cell ? cell->GetWindow() : nullptr;
            if (!window || !window->IsVisible())
                return none;
        } else if (auto* tree = dynamic_cast<CHUDTreeView*>(window)) {
            window = tree->GetTreeWindow();
            if (!window)
                return none;
        }
    }
    if (!window)
        return none;
    const HUD_POSITION at = window->GetScreenPos();
    const HUD_SIZE size = window->GetSize();
    return HUD_POSITION(at.x + size.width / 2, at.y + size.height / 2);
}

CHUDWindow* FindMallControl(const char* text)
{
    if (!text || !g_pMallGuiProxy)
        return nullptr;
    // Splits at the last "&": "buy&1203" asks for the part "buy" of goods 1203.
    const char* mark = std::strrchr(text, '&');
    if (!mark)
        return nullptr;
    const std::string part(text, size_t(mark - text));
    return g_pMallGuiProxy->FindGoodsControl(std::atoi(mark + 1), part.c_str());
}
