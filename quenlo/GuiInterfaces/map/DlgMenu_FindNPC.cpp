#include "DlgMenu_FindNPC.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "KyvText.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"

namespace {

constexpr int32_t kFindNpcEventClick = 107;
constexpr uint32_t kFindNpcEveryMap = 0xFFFFFFFFu;
constexpr int32_t kFindNpcEmptyItemId = 1;
// The category item's looks without the template button.
constexpr int32_t kFindNpcDefaultColour = 10000;
constexpr int32_t kFindNpcDefaultBG = 1000082;
constexpr int32_t kFindNpcDefaultSplit = 100016;

// A text field of a data record, which need not end inside its array.
template <size_t N>
std::u16string FindNpcText(const char (&field)[N])
{
    std::u16string wide;
    MultiByteToWide(std::string(field, strnlen(field, N)).c_str(), wide, true);
    return wide;
}

template <typename T>
T* FindNpcControl(CHUDContainer* menu, const char* name)
{
    return menu ? dynamic_cast<T*>(menu->FindChildByName(name)) : nullptr;
}

} // namespace

DlgMenu_FindNPC::DlgMenu_FindNPC() : MenuBase(nullptr, nullptr, -1, HUD_RECT())
{
    CHUDFactoryMgr* factories = GetFactoryMgr();
    m_bReady = factories && factories->LoadDialogLayout(this, "DlgMenu_FindNPC.xml") != 0;
}

DlgMenu_FindNPC::~DlgMenu_FindNPC()
{
    // The menus must not stay on a screen that outlives them.
    ClearItems();
    CHUDWindowManager* manager = GetWindowManager();
    if (CHUDScreen* screen = manager ? manager->GetActiveScreen() : nullptr)
        screen->RemovePopup(this);
}

int DlgMenu_FindNPC::OnInitDialog()
{
    m_pFrm = FindChildByName("DlgMenu_FindNPC_Frm");
    m_pBtn = FindNpcControl<CHUDButton>(this, "DlgMenu_FindNPC_Btn");
    m_pPic = FindNpcControl<CHUDPicture>(this, "DlgMenu_FindNPC_Pic");
    m_pBtnClose = FindNpcControl<CHUDButton>(this, "DlgMenu_FindNPC_BtnClose");
    if (!m_pFrm || !m_pBtn || !m_pPic || !m_pBtnClose)
        return 0;
    SetItemOrigin(m_pFrm->GetPos());
    SetItemSize(m_pBtn->GetRect().GetSize());
    m_FrameSize = m_pFrm->GetRect().GetSize();
    m_nBaseHeight = GetRect().height;
    m_pBtnClose->AddEventHandler(this, kFindNpcEventClick, [this](CHUDMessage*) { CloseMenu(); });
    return 1;
}

void DlgMenu_FindNPC::DeletePictures()
{
    for (CHUDPicture* picture : m_Pictures)
        DeleteChild(picture);
    m_Pictures.clear();
}

void DlgMenu_FindNPC::GrowWith(MenuBase* menu, CHUDWindow* frame, int32_t before)
{
    const int32_t growth = menu->GetContentHeight() - before;
    HUD_SIZE size = menu->GetRect().GetSize();
    size.height += growth;
    menu->SetSize(size);
    if (frame) {
        HUD_SIZE area = frame->GetRect().GetSize();
        area.height += growth;
        frame->SetSize(area);
    }
}

CHUDPicture* DlgMenu_FindNPC::PlaceItemPicture(MenuBase* menu, MenuBaseItem* item, CHUDWindow* buttonTemplate,
                                               CHUDWindow* pictureTemplate)
{
    if (!pictureTemplate)
        return nullptr;
    HUD_POSITION at = item->GetPos();
    if (buttonTemplate) {
        at.x += pictureTemplate->GetRect().x - buttonTemplate->GetRect().x;
        at.y += pictureTemplate->GetRect().y - buttonTemplate->GetRect().y;
    }
    auto* picture = new CHUDPicture(menu, -1, HUD_RECT(at, pictureTemplate->GetRect().GetSize()));
    picture->SetBGStyle(pictureTemplate->GetBGStyle());
    return picture;
}

MenuBaseItem* DlgMenu_FindNPC::AddCategory(const LeadAtlas& record)
{
    const int32_t before = GetContentHeight();
    MenuBaseItem* item = AddItem(FindNpcText(record.szTypeName), int32_t(record.nTypeSortID));
    if (!item)
        return nullptr;
    if (m_pBtn) {
        item->SetColorStyle(m_pBtn->GetColorStyle());
        item->SetBGStyle(m_pBtn->GetBGStyle());
        item->SetSplitStyle(m_pBtn->GetSplitStyle());
    } else if (CHUDRes* res = GetHUDRes()) {
        item->SetColorStyle(res->GetColorStyle(kFindNpcDefaultColour));
        item->SetBGStyle(res->GetBGStyle(kFindNpcDefaultBG));
        item->SetSplitStyle(res->GetSplitStyle(kFindNpcDefaultSplit));
    }
    if (CHUDPicture* picture = PlaceItemPicture(this, item, m_pBtn, m_pPic))
        m_Pictures.push_back(picture);
    GrowWith(this, m_pFrm, before);
    return item;
}

void DlgMenu_FindNPC::AddEntry(MenuBaseItem* category, const LeadAtlas& record)
{
    MenuBase* sub = category->GetSubMenu();
    if (!sub) {
        category->CreateSubMenu(this);
        sub = category->GetSubMenu();
        if (!sub)
            return;
        if (CHUDFactoryMgr* factories = GetFactoryMgr())
            factories->LoadDialogLayout(sub, "DlgSubMenu_FindNPC.xml");
        if (CHUDWindow* frame = sub->FindChildByName("DlgSubMenu_FindNPC_Frm"))
            sub->SetItemOrigin(frame->GetPos());
        if (CHUDWindow* button = sub->FindChildByName("DlgSubMenu_FindNPC_Btn"))
            sub->SetItemSize(button->GetRect().GetSize());
    }
    const int32_t id = int32_t(record.nInfoSortID);
    for (int32_t existing : sub->GetItemIds())
        if (existing == id)
            return;
    CHUDWindow* buttonTemplate = sub->FindChildByName("DlgSubMenu_FindNPC_Btn");
    const int32_t before = sub->GetContentHeight();
    MenuBaseItem* item = sub->AddItem(FindNpcText(record.szInfo), id);
    if (!item)
        return;
    m_Entries.push_back(&record);
    item->SetWindowData(uint32_t(m_Entries.size()));
    const std::u16string tips = FindNpcText(record.szInfoTips);
    if (!tips.empty())
        item->SetTipsText(tips, true);
    if (buttonTemplate)
        item->SetSplitStyle(buttonTemplate->GetSplitStyle());
    GrowWith(sub, sub->FindChildByName("DlgSubMenu_FindNPC_Frm"), before);
    PlaceItemPicture(sub, item, buttonTemplate, sub->FindChildByName("Dialog_Pic"));
    item->AddEventHandler(this, kFindNpcEventClick, [this](CHUDMessage* message) { OnItemClick(message); });
}

void DlgMenu_FindNPC::Build()
{
    ClearItems();
    DeletePictures();
    m_Entries.clear();
    SetSize(HUD_SIZE(GetRect().width, m_nBaseHeight));
    if (m_pFrm)
        m_pFrm->SetSize(m_FrameSize);
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (data && g_pDataTemplate) {
        const uint32_t level = GetCharLevel(*data);
        const uint32_t map = GetLastPositionMapKey(data->GetMapId());
        for (const LeadAtlas* record : g_pDataTemplate->GetLeadAtlasList()) {
            if (!record || level < record->nLevelLow || level > record->nLevelUp)
                continue;
            if (record->nMapID != map && record->nMapID != kFindNpcEveryMap)
                continue;
            MenuBaseItem* category = nullptr;
            for (int32_t i = 0; i < GetItemCount() && !category; ++i)
                if (MenuBaseItem* item = GetItemAt(i); item && item->GetID() == int32_t(record->nTypeSortID))
                    category = item;
            if (!category)
                category = AddCategory(*record);
            if (category)
                AddEntry(category, *record);
        }
    }
    if (GetItemCount() == 0) {
        const int32_t before = GetContentHeight();
        AddItem(std::u16string(), kFindNpcEmptyItemId);
        GrowWith(this, m_pFrm, before);
    }
}

int DlgMenu_FindNPC::PopupAt(const HUD_POSITION& position, CHUDWindow* owner)
{
    return ShowAt(position, owner, true);
}

const LeadAtlas* DlgMenu_FindNPC::GetItemRecord(const CHUDWindow* item) const
{
    if (!item)
        return nullptr;
    const uint32_t index = item->GetWindowData();
    return index >= 1 && index <= m_Entries.size() ? m_Entries[index - 1] : nullptr;
}

void DlgMenu_FindNPC::OnItemClick(CHUDMessage* message)
{
    MenuBase* sub = GetOpenSubMenu();
    if (!sub || !message)
        return;
    const LeadAtlas* record = GetItemRecord(dynamic_cast<MenuBaseItem*>(sub->FindChildByID(message->GetSenderID())));
    if (!record)
        return;
    TrackFunctionNpc(record->nKeyWork);
    CloseMenu();
}

void DlgMenu_FindNPC::CloseMenu()
{
    CHUDWindowManager* manager = GetWindowManager();
    if (CHUDScreen* screen = manager ? manager->GetActiveScreen() : nullptr)
        screen->ClosePopups();
}
