// The find-NPC pop-up menu under the mini map's button: the LeadAtlas
// entries for the player's level and map, one item per category, each
// category with a sub-menu of its entries. Clicking an entry tracks its NPC
// (an auto path there, or a route across maps) and closes the menus. The
// mini map owns the one instance and rebuilds it before each pop-up.
#pragma once

#include <cstdint>
#include <vector>

#include "MenuBase.h"

class CHUDButton;
class CHUDPicture;
class CHUDWindow;
struct LeadAtlas;

class DlgMenu_FindNPC : public MenuBase {
public:
    // Loads "DlgMenu_FindNPC.xml" into the new menu; IsReady tells whether
    // its controls were all found.
    DlgMenu_FindNPC();
    ~DlgMenu_FindNPC() override;
    int OnInitDialog() override;
    virtual void OnItemClick(CHUDMessage* message);
    virtual void CloseMenu();

    bool IsReady() const { return m_bReady; }
    // Rebuilds the categories and entries for the player's level and map.
    void Build();
    int PopupAt(const HUD_POSITION& position, CHUDWindow* owner);

    CHUDWindow* GetFrame() const { return m_pFrm; }
    // The record behind a sub-menu item, or null.
    const LeadAtlas* GetItemRecord(const CHUDWindow* item) const;

private:
    MenuBaseItem* AddCategory(const LeadAtlas& record);
    void AddEntry(MenuBaseItem* category, const LeadAtlas& record);
    // Dialog and frame follow the item area's growth since 'before'.
    static void GrowWith(MenuBase* menu, CHUDWindow* frame, int32_t before);
    static CHUDPicture* PlaceItemPicture(MenuBase* menu, MenuBaseItem* item, CHUDWindow* buttonTemplate,
                                         CHUDWindow* pictureTemplate);
    void DeletePictures();

    CHUDWindow* m_pFrm = nullptr;
    CHUDButton* m_pBtn = nullptr;
    CHUDPicture* m_pPic = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    HUD_SIZE m_FrameSize;
    bool m_bReady = false;
    // The height the dialog has with no item.
    int32_t m_nBaseHeight = 0;
    // The category pictures (the menu's children, made by Build).
    std::vector<CHUDPicture*> m_Pictures;
    // The records of the entries; an entry item's window data is its index
    // here plus one.
    std::vector<const LeadAtlas*> m_Entries;
};
