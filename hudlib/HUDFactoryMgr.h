// CHUDFactoryMgr: the registry of control factories, one per layout class
// name, asked in registration order; and the loaders that read a layout
// file under the HUD root and hand its root element to the right factory.
// Layout files are outside input: a malformed or truncated one fails the
// load, never more.
#pragma once

#include <memory>
#include <vector>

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

private:
    CHUDControlFactory* FindFactory(TiXmlElement* element) const;

    std::vector<std::unique_ptr<CHUDControlFactory>> m_Factories;
};

CHUDFactoryMgr* GetFactoryMgr();
void DestroyFactoryMgr();
