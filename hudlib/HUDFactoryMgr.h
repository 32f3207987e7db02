// CHUDFactoryMgr: the registry of control factories, one per layout class
// name, asked in registration order; and the loaders that read a layout
// file under the HUD root and hand its root element to the right factory.
// Layout files are outside input: a malformed or truncated one fails the
// load, never more.
#pragma once

#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
class CHUDControlFactory;
class CHUDContainer;
class CHUDDialog;
class CHUDPanel;
class CHUDMenu;
class CHUDWindow;

class CHUDFactoryMgr {
public:
    // Registers the built-in factories in their fixed order.
    CHUDFactoryMgr();
    ~CHUDFactoryMgr();
    CHUDFactoryMgr(const CHUDFactoryMgr&) = delete;
    CHUDFactoryMgr& operator=(const CHUDFactoryMgr&) = delete;

    // Appends it and owns it; 1.
    int RegisterFactory(CHUDControlFactory* factory);
    size_t GetFactoryCount() const { return m_Factories.size(); }
    // The factory asked in that place; null past the end.
    CHUDControlFactory* GetFactory(size_t index) const
    {
        return index < m_Factories.size() ? m_Factories[index].get() : nullptr;
    }
    CHUDWindow* CreateControl(TiXmlElement* element, CHUDContainer* parent);
    CHUDDialog* LoadDialog(const char* fileName, CHUDContainer* parent);
    CHUDPanel* LoadPanel(const char* fileName, CHUDContainer* parent);
    int LoadDialogLayout(CHUDDialog* dialog, const char* fileName);
    int LoadPanelLayout(CHUDPanel* panel, const char* fileName);
    CHUDMenu* LoadMenu(const char* fileName);
    CHUDMenu* CreateMenu(TiXmlElement* element);
    int AddMenuItem(TiXmlElement* element, CHUDMenu* menu);

    // Layout loading from text already in memory (the loaders' steps 3 to
    // 6): the fuzz target and the benchmark start here.
    CHUDWindow* CreateFromText(const char* text, const char* rootTag, CHUDContainer* parent);
    int LoadFromText(const char* text, const char* rootTag, CHUDContainer* parent, CHUDWindow* window);

    // Layout files parsed before and still the same keep their parsed form:
    // a file loaded for many windows (a list's row, a panel of every page)
    // is parsed once. How many are kept (tests).
    size_t GetCachedLayoutCount() const { return m_Layouts.size(); }

private:
    // The parsed form of the file's text, parsed again when the text
    // changed since; null when it does not parse. The caller holds it while
    // it builds (a build may load other layouts, which may replace entries).
    std::shared_ptr<TiXmlDocument> ParsedLayout(const char* fileName, const std::string& text);

    CHUDControlFactory* FindFactory(TiXmlElement* element) const;

    std::vector<std::unique_ptr<CHUDControlFactory>> m_Factories;
    struct CachedLayout {
        std::string text;
        bool condensed = false;
        std::shared_ptr<TiXmlDocument> document;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    std::unordered_map<std::string, CachedLayout, NameHash, std::equal_to<>> m_Layouts; // by file name
    size_t m_LayoutBytes = 0;
    std::string m_LayoutText; // the last file read, kept for its capacity
};

CHUDFactoryMgr* GetFactoryMgr();
void DestroyFactoryMgr();
