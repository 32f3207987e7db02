#include "GuideLabelTargets.h"

#include <cctype>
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

CHUDWindow* GuideChild(CHUDWindow* parent, const std::string& name)
{
    auto* container = dynamic_cast<CHUDContainer*>(parent);
    return container && !name.empty() ? container->GetChildByName(name.c_str()) : nullptr;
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
        if (visible && !window->IsVisible())
            return false;
        window = GuideChild(window, elements[i]);
    }
    if (!window || (visible && !window->IsVisible()))
        return false;
    if (last)
        *last = window;
    return true;
}

bool GuidePartIs(const std::string& part, const char* name)
{
    size_t i = 0;
    for (; i < part.size() && name[i]; ++i)
        if (std::tolower(uint8_t(part[i])) != name[i])
            return false;
    return i == part.size() && !name[i];
}

} // namespace

HUD_POSITION GetGuideNoTargetPoint()
{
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
    std::vector<std::string> elements;
    const std::string path(text);
    for (size_t at = 0; at <= path.size();) {
        const size_t next = path.find('&', at);
        const size_t end = next == std::string::npos ? path.size() : next;
        if (end > at)
            elements.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    CHUDWindow* window = nullptr;
    for (size_t i = 0; i < elements.size(); ++i) {
        const size_t mark = elements[i].find('#');
        const std::string name = elements[i].substr(0, mark);
        window = i == 0 ? screen->FindTopWindowByName(name.c_str()) : GuideChild(window, name);
        if (!window || !window->IsVisible())
            return none;
        if (auto* list = dynamic_cast<CHUDListView*>(window)) {
            if (mark == std::string::npos)
                continue;
            int column = 0, row = 0, data = 0;
            if (std::sscanf(elements[i].c_str() + mark + 1, "C%dR%dD%d", &column, &row, &data) != 3)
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
    const char* mark = std::strrchr(text, '&');
    if (!mark)
        return nullptr;
    const std::string part(text, size_t(mark - text));
    const int32_t goodsId = std::atoi(mark + 1);
    for (int i = 0; i < MallGuiProxy::kGridEntries; ++i) {
        const MallGoodsCell& cell = g_pMallGuiProxy->GetEntry(i);
        if (cell.nGoodsId != goodsId)
            continue;
        if (GuidePartIs(part, "try"))
            return cell.pPreview;
        if (GuidePartIs(part, "buy"))
            return cell.pAction;
        if (GuidePartIs(part, "slot"))
            return cell.pSlot;
        return nullptr;
    }
    return nullptr;
}
