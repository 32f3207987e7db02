/*
 * Shows a figure of the worn equipment, one picture per part, and brings it up only while at least
 * one part is worn down or nearly used up. Changes to the equip container lead to Refresh, which
 * runs each part's item through WearState and picks the picture style from the part table. A
 * separate notify event carries item keys and turns the same wear states into system messages,
 * without touching the pictures. Both paths read the items through g_pItemDAO and their maximum
 * durability through g_pDataTemplate.
 */
#include "DlgFray.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GuiServices.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

// One picture of the figure: its control name, the equip position it watches, and the background
// styles for wear states 1 and 2.
struct FrayPart {
    const char* name;
    uint32_t position;
    int32_t worn;
    int32_t broken;
};

// The row index is also the index into m_pParts and m_nStyles. Both glove rows watch position 5,
// so a single item there changes two pictures together.
const FrayPart kFrayParts[DlgFray::kParts] = {
    {"Dlg_Equipment_Life_PicHead", 1, 1000108, 1000116},
    {"Dlg_Equipment_Life_PicShoulder", 3, 1000109, 1000117},
    {"Dlg_Equipment_Life_PicDress", 4, 1000106, 1000114},
    {"Dlg_Equipment_Life_PicGloveLeft", 5, 1000105, 1000113},
    {"Dlg_Equipment_Life_PicGloveRight", 5, 1000138, 1000139},
    {"Dlg_Equipment_Life_PicBelt", 6, 1000110, 1000118},
    {"Dlg_Equipment_Life_PicTrousers", 7, 1000107, 1000115},
    {"Dlg_Equipment_Life_PicShoes", 8, 1000111, 1000119},
    {"Dlg_Equipment_Life_PicWeapon", 0, 1000112, 1000120},
};

constexpr int32_t kFrayNormalStyle = 10006;
constexpr float kFrayWornRatio = 0.3f;
constexpr float kFrayBrokenRatio = 0.1f;
constexpr uint32_t kFrayMessageWorn = 18820;
constexpr uint32_t kFrayMessageBroken = 18821;
constexpr uint32_t kFrayMessageGone = 18822;
constexpr size_t kFrayKeyBytes = 37;
constexpr int32_t kFrayEventEnter = 110;
constexpr int32_t kFrayEventLeave = 111;

// The destructor unregisters by this list, so it must name each event the constructor registers;
// one left out would keep a callback to a destroyed window.
const uint32_t kFrayEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_ITEM_INSTANCE_UPDATE,
                                INLMSG_ITEM_CONTAINER_UPDATE, INLMSG_ITEM_FRAY_NOTIFY};

void FraySetStyle(CHUDWindow* window, int32_t style)
{
    if (window && GetHUDRes())
        window->SetBGStyle(GetHUDRes()->GetBGStyle(style));
}

// The durability: the item's current durability, a float.
float FrayDurability(const ItemBlock* item)
{
    return item->fWear;
}

} // namespace

int32_t DlgFray::WearState(const ItemBlock* item)
{
    const ItemTemplate* data = item && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    if (!data || data->iFray == 0)
        return 0;
    const float ratio = FrayDurability(item) / float(data->iFray);
    if (ratio > kFrayWornRatio)
        return 0;
    return ratio > kFrayBrokenRatio ? 1 : 2;
}

DlgFray::DlgFray() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgFray, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgFray::OnPlayerLogin));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgFray::OnPlayerLogout));
    events->Register(INLMSG_ITEM_INSTANCE_UPDATE, NewDatalayerCallback(this, &DlgFray::OnItemUpdate));
    events->Register(INLMSG_ITEM_CONTAINER_UPDATE, NewDatalayerCallback(this, &DlgFray::OnItemUpdate));
    events->Register(INLMSG_ITEM_FRAY_NOTIFY, NewDatalayerCallback(this, &DlgFray::OnFrayNotify));
}

DlgFray::~DlgFray()
{
    // Clears the global only if it still points here, so another instance that has taken it over
    // stays reachable.
    if (g_pDlgFray == this)
        g_pDlgFray = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kFrayEvents)
            events->Unregister(eventId, this);
}

int DlgFray::OnInitDialog()
{
    for (int i = 0; i < kParts; ++i) {
        m_pParts[i] = dynamic_cast<CHUDPicture*>(FindChildByName(kFrayParts[i].name));
        if (!m_pParts[i]) {
            LogLoadControlFailed(kFrayParts[i].name, "DlgFray", __LINE__);
            return 0;
        }
        m_nStyles[i] = kFrayNormalStyle;
        // The pointer on a part asks for the tooltip of the item worn there.
        CHUDPicture* part = m_pParts[i];
        const uint32_t position = kFrayParts[i].position;
        // Part and position are captured by value because both locals end with this loop pass. The
        // item is looked up on each enter event, so the tooltip follows equipment changes.
        part->AddEventHandler(this, kFrayEventEnter, [part, position](CHUDMessage*) {
            const ItemBlock* item =
                g_pItemDAO ? g_pItemDAO->GetItem(CItemDAO::kContainerEquip, position) : nullptr;
            part->SetTips(CreateItemTip(item, 0, 0), true);
        });
        part->AddEventHandler(this, kFrayEventLeave, [](CHUDMessage*) {});
    }
    return 1;
}

void DlgFray::SetPartStyle(int index, int32_t style)
{
    m_nStyles[index] = style;
    FraySetStyle(m_pParts[index], style);
}

// Rebuilds the whole figure from the equip container: the window is hidden and each part set back
// to normal first, so a repaired or removed item leaves no old mark.
void DlgFray::Refresh()
{
    Show(false);
    m_bWorn = false;
    for (int i = 0; i < kParts; ++i) {
        SetPartStyle(i, kFrayNormalStyle);
        const ItemBlock* item = g_pItemDAO ? g_pItemDAO->GetItem(CItemDAO::kContainerEquip, kFrayParts[i].position)
                                           : nullptr;
        switch (WearState(item)) {
        case 1:
            SetPartStyle(i, kFrayParts[i].worn);
            m_bWorn = true;
            break;
        case 2:
            SetPartStyle(i, kFrayParts[i].broken);
            m_bWorn = true;
            break;
        default: break;
        }
    }
    if (m_bWorn)
        Show(true);
}

uint32_t DlgFray::OnPlayerLogin(uint32_t, IMessageReader*)
{
    return 1;
}

uint32_t DlgFray::OnPlayerLogout(uint32_t, IMessageReader*)
{
    for (int i = 0; i < kParts; ++i)
        SetPartStyle(i, kFrayNormalStyle);
    return 1;
}

uint32_t DlgFray::OnItemUpdate(uint32_t, IMessageReader* reader)
{
    // The first 32 bits are the container, and changes outside the equip container are ignored.
    if (reader && reader->ReadBits(32) == CItemDAO::kContainerEquip)
        Refresh();
    return 1;
}

uint32_t DlgFray::OnFrayNotify(uint32_t, IMessageReader* reader)
{
    if (!reader || !g_pItemDAO || !g_pDataTemplate)
        return 1;
    const uint32_t count = reader->ReadBits(32);
    // The count is bounded by the keys the payload carries.
    for (uint32_t i = 0; i < count && reader->Tell() < reader->Size(); ++i) {
        char key[kFrayKeyBytes + 1] = {};
        reader->ReadString(key, sizeof(key));
        const ItemBlock* item = g_pItemDAO->FindItemByGuid(CItemDAO::kContainerEquip, key);
        const ItemTemplate* data = item ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
        // The key has already been read here, so skipping an unknown item leaves the reader at the
        // next one.
        if (!data)
            continue;
        // The length is capped at the array size, so a name that fills szName without a terminator
        // is still copied within bounds.
        const std::string name(data->szName, strnlen(data->szName, sizeof(data->szName)));
        switch (WearState(item)) {
        case 1: CSystemMessage::GetInstance()->ShowById(kFrayMessageWorn, name.c_str()); break;
        case 2:
            // State 2 covers both cases: any durability left gives the broken message, exactly 0
            // the gone message.
            CSystemMessage::GetInstance()->ShowById(FrayDurability(item) != 0.0f ? kFrayMessageBroken
                                                                                   : kFrayMessageGone,
                                                    name.c_str());
            break;
        default: break;
        }
    }
    return 1;
}
