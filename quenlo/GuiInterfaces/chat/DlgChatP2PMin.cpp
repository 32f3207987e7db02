/*
 * Keeps a bar of minimised private chats and gives each partner name in m_Entries a slot number.
 * The first kButtons slots are drawn as buttons and the next kOverflowItems as items of a popup
 * menu; later slots are stored but not drawn. Slots run from 0 without gaps: AddEntry appends at
 * the end, and RemoveEntry renumbers the entries and moves tooltips, captions and flashing down to
 * match. Clicks go the other way, from a button or item to a slot, through NameAt to a name, and
 * then to Restore, which drops the entry and shows the chat window. Logging out empties the bar.
 */
#include "DlgChatP2PMin.h"

#include <algorithm>

#include "CharSelRecords.h"
#include "ChatMgr.h"
#include "Datalayer.h"
#include "DlgChatP2P.h"
#include "GameActions.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDInput.h"
#include "HUDLibrary.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDResizeButton.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDTips.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"

namespace {

// Ids of the control events handled here. An entry button restores its chat on the press, while
// its context menu waits for the right button's release.
constexpr int32_t kEventDrag = 6;
constexpr int32_t kEventPress = 7;
constexpr int32_t kEventRelease = 8;
constexpr int32_t kEventRightRelease = 10;
constexpr int32_t kEventMenuChoice = 116;
// Sent with the partner's name when the second item of an entry's context menu is chosen.
constexpr int32_t kActionLeave = 1619;
const char kSpriteItem[] = "HUD\\Sprite\\Talk\\TALK01.spr";
const char kSpriteButton[] = "HUD\\Sprite\\Talk\\TALK02.spr";
const char kSpriteOther[] = "HUD\\Sprite\\Talk\\TALK03.spr";

// Builds the full tooltip text of a button. The name is the only format argument, so the
// IDS_DLGCHAT_P2P_CAPTION string must take exactly one wide string.
std::u16string Caption(const std::string& name)
{
    std::u16string wide;
    MultiByteToWide(name.c_str(), wide, true);
    std::u16string caption;
    FormatW(caption, GetHUDString("IDS_DLGCHAT_P2P_CAPTION").c_str(), wide.c_str());
    return caption;
}

// Gives an empty string for a null button, a missing tooltip or one that is not a CHUDTips.
// SetButtonTips turns that into no tooltip, so a tooltip and its absence can both be copied from
// button to button.
std::u16string TipsOf(CHUDButton* button)
{
    auto* tips = button ? dynamic_cast<CHUDTips*>(button->GetTips()) : nullptr;
    return tips ? tips->GetText() : std::u16string();
}

// An empty text takes the tooltip away.
void SetButtonTips(CHUDButton* button, const std::u16string& text)
{
    if (text.empty())
        button->SetTips(nullptr, false);
    else
        button->SetTipsText(text, true);
}

bool SpriteShown(const CHUDSprite* sprite) { return sprite && sprite->IsVisible(); }

} // namespace

// Fits a name into eight bytes of multibyte text for a menu item. Shorter names are centred with
// spaces, longer ones are cut and end in dots without splitting a two-byte character.
std::u16string ShortenChatName(const std::u16string& name)
{
    std::string bytes;
    WideToMultiByte(name.c_str(), bytes, false);
    const size_t n = bytes.size();
    std::string shown;
    if (n < 8) {
        // An odd remainder goes to the right: a name of 5 bytes gets 1 space before it and 2
        // after.
        const size_t before = (8 - n) / 2;
        shown = std::string(before, ' ') + bytes + std::string(8 - n - before, ' ');
    } else if (n == 8) {
        shown = bytes;
    } else {
        // Two neighbouring bytes above 0x7F count as one two-byte character. This holds only when
        // i is at the start of a character, which is why the walk below begins at 0.
        auto lead = [&](size_t i) {
            return i + 1 < n && uint8_t(bytes[i]) > 0x7F && uint8_t(bytes[i + 1]) > 0x7F;
        };
        // Steps over whole characters until i reaches 4, or 5 when a two-byte character covers
        // bytes 3 and 4.
        size_t i = 0;
        while (i < 4)
            i += lead(i) ? 2 : 1;
        // A two-byte character at 4 ends exactly at byte 6, so six bytes and two dots fill the
        // eight.
        if (i == 4 && lead(4)) {
            shown = bytes.substr(0, 6) + "..";
        } else {
            if (i == 4)
                i += 1; // a one-byte character at 4
            // Here a character starts at byte 5. If it has two bytes, a cut at 6 would halve it,
            // so five bytes and three dots are used; otherwise six bytes and two dots. Both come
            // to eight.
            shown = lead(5) ? bytes.substr(0, 5) + "..." : bytes.substr(0, 6) + "..";
        }
    }
    std::u16string wide;
    MultiByteToWide(shown.c_str(), wide, false);
    return wide;
}

DlgChatP2PMin::~DlgChatP2PMin()
{
    // The callbacks registered in OnInitDialog are bound to this object, so they must go before it
    // does. The event source may no longer exist, hence the null check.
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(INLMSG_S2C_PLAYER_LOGIN, this);
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
    }
    // The bar owns both menus. They are still null if OnInitDialog stopped early, which delete
    // accepts.
    delete m_pMenuRightClickMin;
    delete m_pMenuOthers;
}

// Looks up the controls, loads the menus and binds their handlers. A missing one is logged and
// ends the setup with 0; the login events are registered after all of these checks, so a failed
// setup leaves no callback behind.
int DlgChatP2PMin::OnInitDialog()
{
    m_ui.m_pRzb = dynamic_cast<CHUDResizeButton*>(GetChildByName("DlgChat_P2p_Mini_Rzb"));
    if (!m_ui.m_pRzb) {
        LogLoadControlFailed("m_ui.m_pRzb", "DlgChatP2PMin", __LINE__);
        return 0;
    }
    m_ui.m_pRzb->AddEventHandler(this, kEventPress, &DlgChatP2PMin::OnGripPressed);
    // The release takes the position again as well, so the origin matches where the bar was
    // dropped.
    m_ui.m_pRzb->AddEventHandler(this, kEventRelease, &DlgChatP2PMin::OnGripPressed);
    m_ui.m_pRzb->AddEventHandler(this, kEventDrag, &DlgChatP2PMin::OnGripMoved);
    m_ui.m_pBtnOther = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_P2p_Mini_Btn06"));
    if (!m_ui.m_pBtnOther) {
        LogLoadControlFailed("m_ui.m_pBtnOther", "DlgChatP2PMin", __LINE__);
        return 0;
    }
    m_ui.m_pBtnOther->AddEventHandler(this, kEventRelease, &DlgChatP2PMin::OnOtherButton);
    m_ui.m_pBtnOther->SetSprite(kSpriteOther);
    m_ui.m_pBtnOther->ShowSprite(false);
    m_ui.m_pBtnOther->Show(false);
    static const char* const kMembers[kButtons] = {"m_ui.m_pBtnMin[0]", "m_ui.m_pBtnMin[1]", "m_ui.m_pBtnMin[2]",
                                                   "m_ui.m_pBtnMin[3]", "m_ui.m_pBtnMin[4]"};
    for (int32_t i = 0; i < kButtons; ++i) {
        const std::string name = "DlgChat_P2p_Mini_Btn0" + std::to_string(i + 1);
        m_ui.m_pBtnMin[i] = dynamic_cast<CHUDButton*>(GetChildByName(name.c_str()));
        if (!m_ui.m_pBtnMin[i]) {
            LogLoadControlFailed(kMembers[i], "DlgChatP2PMin", __LINE__);
            return 0;
        }
    }
    m_pMenuRightClickMin = GetFactoryMgr()->LoadMenu("MenuChatP2pMin.xml");
    if (!m_pMenuRightClickMin) {
        LogLoadControlFailed("m_pMenuRightClickMin", "DlgChatP2PMin", __LINE__);
        return 0;
    }
    m_pMenuRightClickMin->AddEventHandler(this, kEventMenuChoice, &DlgChatP2PMin::OnContextMenu);
    m_pMenuOthers = GetFactoryMgr()->LoadMenu("MenuChatP2pMinOther.xml");
    // Later code calls GetItem for every index below kOverflowItems and mostly uses the result
    // without a null check, so a menu with fewer items is refused here.
    if (!m_pMenuOthers || m_pMenuOthers->GetItemCount() < kOverflowItems) {
        LogLoadControlFailed("m_pMenuOthers", "DlgChatP2PMin", __LINE__);
        return 0;
    }
    m_pMenuOthers->AddEventHandler(this, kEventMenuChoice, &DlgChatP2PMin::OnOverflowMenu);
    m_pMenuOthers->SetFixedWidth(kMenuWidth);
    for (int32_t j = 0; j < kOverflowItems; ++j) {
        CHUDMenuItem* item = m_pMenuOthers->GetItem(j);
        item->SetIcon(kSpriteItem);
        item->ShowIcon(false);
        item->SetFixedWidth(kMenuWidth);
    }
    for (int32_t i = 0; i < kButtons; ++i) {
        CHUDButton* button = m_ui.m_pBtnMin[i];
        button->AddEventHandler(this, kEventPress, &DlgChatP2PMin::OnEntryPress);
        button->AddEventHandler(this, kEventRightRelease, &DlgChatP2PMin::OnEntryRightUp);
        button->Show(false);
        button->SetSprite(kSpriteButton);
        button->ShowSprite(false);
    }
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgChatP2PMin::OnLoginEvent));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgChatP2PMin::OnLoginEvent));
    // The style from the layout must be saved before it is replaced, because OnMouseEnter puts it
    // back.
    m_pLayoutSplit = GetSplitStyle();
    SetSplitStyle(GetHUDRes()->GetSplitStyle(kSplitStyleHoverless));
    ResetDisplay();
    return 1;
}

void DlgChatP2PMin::SetButtonFlash(int32_t i, bool on)
{
    CHUDButton* button = m_ui.m_pBtnMin[i];
    if (!button)
        return;
    button->ShowSprite(on);
    if (on)
        button->SetSpriteLoop(true);
}

// No separate flag records flashing: the visible sprite is the state. Code that hides a sprite
// therefore also ends the flashing that RemoveEntry would carry to another slot.
bool DlgChatP2PMin::ButtonFlashing(int32_t i) const
{
    return m_ui.m_pBtnMin[i] && SpriteShown(m_ui.m_pBtnMin[i]->GetSprite());
}

void DlgChatP2PMin::SetItemFlash(int32_t j, bool on)
{
    CHUDMenuItem* item = m_pMenuOthers ? m_pMenuOthers->GetItem(j) : nullptr;
    if (!item)
        return;
    item->ShowIcon(on);
    if (on)
        item->SetIconLoop(true);
}

bool DlgChatP2PMin::ItemFlashing(int32_t j) const
{
    CHUDMenuItem* item = m_pMenuOthers ? m_pMenuOthers->GetItem(j) : nullptr;
    return item && SpriteShown(item->GetIcon());
}

// Takes a slot number as stored in m_Entries; slots outside the buttons and menu items report
// false.
bool DlgChatP2PMin::IsFlashing(int32_t slot) const
{
    if (slot < 0 || slot >= kButtons + kOverflowItems)
        return false;
    return slot < kButtons ? ButtonFlashing(slot) : ItemFlashing(slot - kButtons);
}

// Brings the overflow button in line with the entries: hidden when they all fit on the buttons,
// otherwise its sprite shows if a listed menu item is flashing. It does not show the button
// itself, which AddEntry does.
void DlgChatP2PMin::UpdateOtherSprite()
{
    if (!m_ui.m_pBtnOther)
        return;
    const int32_t count = int32_t(m_Entries.size());
    if (count <= kButtons) {
        m_ui.m_pBtnOther->ShowSprite(false);
        m_ui.m_pBtnOther->Show(false);
        return;
    }
    bool any = false;
    for (int32_t j = 0; j < count - kButtons && j < kOverflowItems; ++j)
        any = any || ItemFlashing(j);
    m_ui.m_pBtnOther->ShowSprite(any);
}

// Clears what is drawn and leaves m_Entries as it is, so ClearAll has to empty the entries itself.
void DlgChatP2PMin::ResetDisplay()
{
    for (CHUDButton* button : m_ui.m_pBtnMin) {
        if (!button)
            continue;
        button->Show(false);
        SetButtonTips(button, u"");
        button->ShowSprite(false);
    }
    if (m_ui.m_pBtnOther) {
        m_ui.m_pBtnOther->Show(false);
        m_ui.m_pBtnOther->ShowSprite(false);
    }
    for (int32_t j = 0; j < kOverflowItems; ++j)
        SetItemFlash(j, false);
}

// Searches by slot, since the entries are keyed by name. A slot nobody holds gives an empty
// string.
std::string DlgChatP2PMin::NameAt(uint32_t index) const
{
    for (const auto& [name, slot] : m_Entries)
        if (slot == index)
            return name;
    return std::string();
}

bool DlgChatP2PMin::AddEntry(const std::string& name)
{
    if (IsListed(name))
        return false;
    // The count before the insertion is the next free slot: with 5 entries in slots 0 to 4, the
    // new one gets 5, the first menu item.
    const uint32_t index = uint32_t(m_Entries.size());
    // Past the overflow menu's items an entry waits without a place of its
    // own; the entries before it keep theirs.
    m_Entries[name] = index;
    std::u16string wide;
    MultiByteToWide(name.c_str(), wide, true);
    if (index > uint32_t(kButtons - 1)) {
        if (m_ui.m_pBtnOther)
            m_ui.m_pBtnOther->Show(true);
        if (CHUDMenuItem* item = m_pMenuOthers ? m_pMenuOthers->GetItem(int32_t(index) - kButtons) : nullptr;
            item && index < uint32_t(kButtons + kOverflowItems))
            m_pMenuOthers->SetItemCaption(item, ShortenChatName(wide));
    } else if (CHUDButton* button = m_ui.m_pBtnMin[index]) {
        button->SetTipsText(Caption(name), true);
        button->Show(true);
    }
    Show(true);
    if (m_Entries.size() > size_t(kButtons) && m_ui.m_pBtnOther)
        m_ui.m_pBtnOther->Show(true);
    return true;
}

// Returns false when the name is not in the bar. An entry in a menu item also lights the overflow
// button, as the item is out of sight while the menu is closed; an entry past the items lights
// nothing, yet the result is true.
bool DlgChatP2PMin::Flash(const std::string& name)
{
    auto found = m_Entries.find(name);
    if (found == m_Entries.end())
        return false;
    Show(true);
    const int32_t index = int32_t(found->second);
    if (index > kButtons - 1) {
        if (index < kButtons + kOverflowItems) {
            if (m_ui.m_pBtnOther) {
                m_ui.m_pBtnOther->ShowSprite(true);
                m_ui.m_pBtnOther->SetSpriteLoop(true);
            }
            SetItemFlash(index - kButtons, true);
        }
    } else {
        SetButtonFlash(index, true);
    }
    return true;
}

// Updates m_Entries first and the display second, because the NameAt calls below must see the new
// slot numbers. The controls stay where they are; only their texts and flashing move down one
// slot.
bool DlgChatP2PMin::RemoveEntry(const std::string& name)
{
    auto found = m_Entries.find(name);
    if (found == m_Entries.end())
        return false;
    // The slot and the old count are read before the erase, which makes found invalid. All the
    // bounds below work with this old count n.
    const int32_t i = int32_t(found->second);
    const int32_t n = int32_t(m_Entries.size());
    m_Entries.erase(found);
    for (auto& entry : m_Entries)
        if (int32_t(entry.second) > i)
            --entry.second;
    auto moveItemsUp = [this, n](int32_t from) {
        // The last menu item in use before the removal. With 5 buttons and n = 8, items 0 to 2
        // held slots 5 to 7, so last is 2; removing slot 6 copies item 2 into item 1 and stops
        // item 2 flashing.
        const int32_t last = std::min(n - 6, kOverflowItems - 1);
        for (int32_t j = from; j < last; ++j) {
            CHUDMenuItem* next = m_pMenuOthers->GetItem(j + 1);
            m_pMenuOthers->SetItemCaption(m_pMenuOthers->GetItem(j), next->GetCaption());
            SetItemFlash(j, ItemFlashing(j + 1));
        }
        if (last >= 0)
            SetItemFlash(last, false);
        // An entry that waited past the items moves into the last one: the
        // item names it, not the entry before it.
        if (last == kOverflowItems - 1 && n - 1 > kButtons + last) {
            std::u16string wide;
            MultiByteToWide(NameAt(kButtons + last).c_str(), wide, true);
            m_pMenuOthers->SetItemCaption(m_pMenuOthers->GetItem(last), ShortenChatName(wide));
        }
    };
    // All entries were on buttons. With n = 3 and i = 0, buttons 0 and 1 take over from 1 and 2,
    // then button 2 is hidden.
    if (n <= kButtons) {
        for (int32_t k = i; k <= n - 2; ++k) {
            SetButtonTips(m_ui.m_pBtnMin[k], TipsOf(m_ui.m_pBtnMin[k + 1]));
            SetButtonFlash(k, ButtonFlashing(k + 1));
        }
        CHUDButton* last = m_ui.m_pBtnMin[n - 1];
        last->Show(false);
        SetButtonTips(last, u"");
        last->ShowSprite(false);
    } else if (i >= kButtons) {
        moveItemsUp(i - kButtons);
    } else {
        m_ui.m_pBtnMin[i]->ShowSprite(false);
        for (int32_t k = i; k <= kButtons - 2; ++k) {
            SetButtonTips(m_ui.m_pBtnMin[k], TipsOf(m_ui.m_pBtnMin[k + 1]));
            SetButtonFlash(k, ButtonFlashing(k + 1));
        }
        // The last button takes the entry from the first menu item. Its tooltip is built from the
        // name because the item holds just the shortened form, and its flashing must be read
        // before moveItemsUp overwrites item 0.
        SetButtonTips(m_ui.m_pBtnMin[kButtons - 1], Caption(NameAt(kButtons - 1)));
        SetButtonFlash(kButtons - 1, ItemFlashing(0));
        moveItemsUp(0);
    }
    if (m_Entries.empty())
        Show(false);
    UpdateOtherSprite();
    return true;
}

// The entry is removed even when no chat window is found for the name.
void DlgChatP2PMin::Restore(const std::string& name)
{
    RemoveEntry(name);
    if (DlgChatP2P* window = CChatMgr::GetInstance()->FindPrivateWindow(name))
        window->Show(true);
}

void DlgChatP2PMin::ClearAll()
{
    Show(false);
    m_Entries.clear();
    // A menu choice that comes after the bar was emptied names no chat.
    m_Selected.clear();
    ResetDisplay();
}

void DlgChatP2PMin::OnGripPressed(CHUDMessage*) { m_DragOrigin = GetPos(); }

// The two integers are added to the position saved at the press, not to the current one, so they
// must be the whole distance since then. From (100, 50), a drag of 30 and -10 gives (130, 40).
void DlgChatP2PMin::OnGripMoved(CHUDMessage* message)
{
    const auto* drag = static_cast<CHUDNotifyMessage*>(message);
    const HUD_POSITION to(m_DragOrigin.x + drag->GetInt(0), m_DragOrigin.y + drag->GetInt(1));
    if (to.x != GetPos().x || to.y != GetPos().y)
        SetPos(to);
}

void DlgChatP2PMin::OnOtherButton(CHUDMessage*)
{
    if (!m_pMenuOthers)
        return;
    const int32_t count = int32_t(m_Entries.size());
    for (int32_t j = 0; j < kOverflowItems; ++j)
        m_pMenuOthers->ShowItem(m_pMenuOthers->GetItem(j), true);
    const HUD_SIZE full = m_pMenuOthers->GetSize();
    const int32_t listed = std::max(0, std::min(count - kButtons, kOverflowItems));
    // Scales the height to the share of items in use, so half of them gives half the height.
    // Multiplying before dividing matters, as listed / kOverflowItems alone would round down to 0.
    // The full size is put back after the popup, or the next opening would shrink it again.
    m_pMenuOthers->SetSize(HUD_SIZE(full.width, full.height * listed / kOverflowItems));
    m_pMenuOthers->Popup(GetHUDCursorPos(), m_ui.m_pBtnOther);
    m_pMenuOthers->SetSize(full);
    for (int32_t j = 0; j < kOverflowItems; ++j)
        m_pMenuOthers->ShowItem(m_pMenuOthers->GetItem(j), j < listed);
}

void DlgChatP2PMin::OnEntryPress(CHUDMessage* message)
{
    // The slot is the distance from the first button's ID, so the layout must number the entry
    // buttons consecutively.
    const int32_t index = message->GetSenderID() - m_ui.m_pBtnMin[0]->GetID();
    if (index >= 0 && index < kButtons)
        Restore(NameAt(uint32_t(index)));
}

void DlgChatP2PMin::OnEntryRightUp(CHUDMessage* message)
{
    const int32_t index = message->GetSenderID() - m_ui.m_pBtnMin[0]->GetID();
    if (index < 0 || index >= kButtons || !m_pMenuRightClickMin)
        return;
    // The menu's choice arrives later in OnContextMenu, so the partner is remembered by name; a
    // slot number could have shifted by then.
    m_Selected = NameAt(uint32_t(index));
    m_pMenuRightClickMin->Popup(GetHUDCursorPos(), m_ui.m_pBtnMin[index]);
}

void DlgChatP2PMin::OnContextMenu(CHUDNotifyMessage* message)
{
    if (m_Selected.empty() || !message)
        return;
    // A copy, so the name outlasts any clearing of m_Selected during the calls below.
    const std::string name = m_Selected;
    auto* item = message->GetObject<CHUDMenuItem>(0);
    int32_t chosen = -1;
    for (int32_t k = 0; k < m_pMenuRightClickMin->GetItemCount(); ++k)
        if (m_pMenuRightClickMin->GetItem(k) == item)
            chosen = k;
    // The first item reopens the chat. The second drops the entry and ends the chat; it also
    // resets the window's minimised flag, which would otherwise stay set with no entry in the bar.
    // Any other item just clears the selection.
    if (chosen == 0) {
        Restore(name);
    } else if (chosen == 1) {
        RemoveEntry(name);
        if (DlgChatP2P* window = CChatMgr::GetInstance()->FindPrivateWindow(name))
            window->SetMinimized(false);
        SendSocietyAction(kActionLeave, name.c_str(), 0, "");
    }
    m_Selected.clear();
}

void DlgChatP2PMin::OnOverflowMenu(CHUDNotifyMessage* message)
{
    auto* item = message ? message->GetObject<CHUDMenuItem>(0) : nullptr;
    for (int32_t j = 0; j < kOverflowItems; ++j)
        if (m_pMenuOthers->GetItem(j) == item) {
            // The item's position gives the slot, since captions are shortened and two names can
            // look alike. The loop must stop here because Restore renumbers the slots.
            Restore(NameAt(uint32_t(j + kButtons)));
            break;
        }
    m_pMenuOthers->Show(false);
}

void DlgChatP2PMin::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseEnter(message);
    // The layout's own style shows while the mouse is over the bar; OnMouseLeave changes back to
    // the hoverless one.
    SetSplitStyle(m_pLayoutSplit);
}

void DlgChatP2PMin::OnMouseLeave()
{
    CHUDDialog::OnMouseLeave();
    SetSplitStyle(GetHUDRes()->GetSplitStyle(kSplitStyleHoverless));
}

// Registered for both login and logout, but only a logout empties the bar.
uint32_t DlgChatP2PMin::OnLoginEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId == INLMSG_S2C_PLAYER_LOGOUT)
        ClearAll();
    return 1;
}
