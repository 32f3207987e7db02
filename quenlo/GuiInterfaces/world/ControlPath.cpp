/*
 * Turns a textual path into a live control by walking down the world screen's window tree. The
 * path is cut at "&", its first piece is looked up among the top windows, and each further piece
 * among the direct children of the window found just before. List-view cells and tree views get
 * their own handling by class name. The walk ends with null at the first piece that is missing or
 * not visible.
 */
#include "ControlPath.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ClientHUDBinding.h"
#include "HUDContainer.h"
#include "HUDLVItem.h"
#include "HUDListView.h"
#include "HUDScreen.h"
#include "HUDTreeView.h"
#include "HUDTreeViewWindow.h"
#include "HUDWindowManager.h"

namespace {

// The text cut at any of the separators, empty pieces dropped.
std::vector<std::string> Tokens(const char* text, char separator)
{
    std::vector<std::string> tokens;
    std::string current;
    for (const char* c = text; *c; ++c) {
        if (*c == separator) {
            if (!current.empty())
                tokens.push_back(std::move(current));
            // The move leaves the string in an unspecified state; the clear makes it a proper
            // empty start for the next piece.
            current.clear();
        } else {
            current += *c;
        }
    }
    if (!current.empty())
        tokens.push_back(std::move(current));
    return tokens;
}

} // namespace

CHUDWindow* FindListViewCell(CHUDWindow* listView, const char* selector)
{
    auto* list = dynamic_cast<CHUDListView*>(listView);
    if (!list || !selector)
        return nullptr;
    int column = -1, row = -1, data = -1;
    // Numbers that sscanf does not reach keep -1: "C2R0D15" gives column 2 and data 15, while "C2"
    // leaves data at -1, which is then searched as 0xFFFFFFFF.
    std::sscanf(selector, "C%dR%dD%d", &column, &row, &data);
    CHUDLVItem* cell = list->FindItem(column, uint32_t(data));
    return cell ? cell->GetWindow() : nullptr;
}

CHUDWindow* ResolvePathElement(CHUDWindow* window, const char* element)
{
    auto* container = dynamic_cast<CHUDContainer*>(window);
    if (!container || !element)
        return nullptr;
    const bool hasSelector = std::strchr(element, '#') != nullptr;
    // "List#C0R1D5" becomes the name "List" and the selector "C0R1D5"; an element of nothing but
    // "#" leaves no parts and resolves to null.
    const std::vector<std::string> parts = hasSelector ? Tokens(element, '#') : std::vector<std::string>{element};
    if (parts.empty())
        return nullptr;
    CHUDWindow* child = container->GetChildByName(parts[0].c_str());
    if (!child)
        return nullptr;
    const std::string className = child->GetClassName() ? child->GetClassName() : "";
    if (className == "CHUDListView") {
        if (hasSelector && parts.size() >= 2)
            return FindListViewCell(child, parts[1].c_str());
        return child;
    }
    if (className == "CHUDTreeView") {
        auto* tree = dynamic_cast<CHUDTreeView*>(child);
        // A selector on a tree-view element is ignored.
        return tree ? tree->GetTreeWindow() : nullptr;
    }
    return child;
}

CHUDWindow* FindWorldControlByPath(const char* path)
{
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    if (!world || !path)
        return nullptr;
    const std::vector<std::string> elements = Tokens(path, '&');
    if (elements.empty())
        return nullptr;
    CHUDWindow* window = world->FindTopWindowByName(elements[0].c_str());
    if (!window || !window->IsVisible())
        return nullptr;
    for (size_t i = 1; i < elements.size(); ++i) {
        window = ResolvePathElement(window, elements[i].c_str());
        if (!window || !window->IsVisible())
            return nullptr;
    }
    return window;
}
