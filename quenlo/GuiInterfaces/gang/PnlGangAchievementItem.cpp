/*
 * Shows one guild challenge as a list row and lays it out again on each fill, since the number of
 * checkpoints, reward items and prizes varies. OnInitPanel binds the controls, then Fill walks a
 * running y from the date line downwards, hiding unused parts so that they leave no gap. The final
 * y becomes the full height, which ToggleExpand later applies. Collapsing only shortens the panel;
 * the controls below the date line keep their places.
 */
#include "PnlGangAchievementItem.h"

#include <cstring>
#include <ctime>
#include <string>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "GuiTextFormats.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "SlotObject.h"
#include "kyvwin.h"

namespace {

constexpr int32_t kItemGap = 4;

// Converts a fixed-size UTF-8 field. The limit stops the length count at the end of the array when
// the text fills it without a terminator; null gives an empty text.
std::u16string ItemText(const char* text, size_t limit)
{
    std::u16string wide;
    if (text)
        KyvUtf8ToWide(text, strnlen(text, limit), wide);
    return wide;
}

// The string-table text itself is the format, so its placeholders must match the arguments in
// number, order and type.
template <typename... Args>
std::u16string ItemKey(const char* key, const Args&... args)
{
    std::u16string out;
    FormatW(out, GetHUDString(key).c_str(), args...);
    return out;
}

std::u16string ItemMoney(int64_t amount)
{
    return FormatMoney(amount, false, 0);
}

// Checkpoint kinds that count money.
bool ItemMoneyCheckpoint(int32_t kind)
{
    return kind == 7 || kind == 9 || kind == 10 || kind == 13;
}

int32_t Bottom(CHUDWindow* window)
{
    return window->GetPos().y + window->GetSize().height;
}

void MoveTo(CHUDWindow* window, int32_t y)
{
    window->SetPos(HUD_POSITION(window->GetPos().x, y));
}

} // namespace

namespace gang_challenge {

const GuildChallengeTemplate* FindTemplate(const GuildChallengeInfoEntry& e)
{
    return g_pDataTemplate ? g_pDataTemplate->GetGuildChallengeTemplate(ChallengeId(e)) : nullptr;
}

} // namespace gang_challenge

int PnlGangAchievementItem::OnInitPanel()
{
    // Every control is required; none logs its absence.
    auto find = [this](const char* name) { return FindChildByName(name); };
    // m_pFrmCover is bound last of all, and Bound() tests it, so a panel with a control missing
    // stays unbound and Fill and ToggleExpand leave it alone.
    if (!(m_pChkRelate = dynamic_cast<CHUDCheckBox*>(find("DlgGangAchievement_Item_Chkrelate"))) ||
        !(m_pSlotIcon = find("DlgGangAchievement_Item_Slot")) ||
        !(m_pLblTitle = dynamic_cast<CHUDLabel*>(find("DlgGangAchievement_Item_LblTitle"))) ||
        !(m_pLblTxt = dynamic_cast<CHUDLabel*>(find("DlgGangAchievement_Item_LblTxt"))) ||
        !(m_pLblDevotion = dynamic_cast<CHUDLabel*>(find("DlgGangAchievement_Item_LblDevotion"))) ||
        !(m_pLblMoney = dynamic_cast<CHUDLabel*>(find("DlgGangAchievement_Item_LblMoney"))) ||
        !(m_pLblDate = dynamic_cast<CHUDLabel*>(find("DlgGangAchievement_Item_LblDate"))))
        return 0;
    char name[64];
    for (int32_t i = 0; i < kCheckpoints; ++i) {
        std::snprintf(name, sizeof(name), "DlgGangAchievement_Item_ChkCheckPoint_%d", i);
        if (!(m_pChkCheckPoint[i] = dynamic_cast<CHUDCheckBox*>(find(name))))
            return 0;
    }
    for (int32_t i = 0; i < kCheckpoints; ++i) {
        std::snprintf(name, sizeof(name), "DlgGangAchievement_Item_Pbr_%d", i);
        if (!(m_pPbr[i] = dynamic_cast<CHUDProgressBar*>(find(name))))
            return 0;
    }
    if (!(m_pLblTitlePrize = dynamic_cast<CHUDLabel*>(find("DlgGangAchievement_Item_LblTitlePrizePersonal"))))
        return 0;
    for (int32_t i = 0; i < kRewardItems; ++i) {
        std::snprintf(name, sizeof(name), "DlgGangAchievement_Item_Slot%d", i + 1);
        if (!(m_pSlots[i] = dynamic_cast<CHUDSlot*>(find(name))))
            return 0;
    }
    static const char* const kPrizeNames[kPrizes] = {
        "DlgGangAchievement_Item_LblPrizePersonal_Gold", "DlgGangAchievement_Item_LblPrizePersonal_GoldTicket",
        "DlgGangAchievement_Item_LblPrizePersonal_Silver", "DlgGangAchievement_Item_LblPrizePersonal_SilverTicket"};
    for (int32_t i = 0; i < kPrizes; ++i)
        if (!(m_pLblPrize[i] = dynamic_cast<CHUDLabel*>(find(kPrizeNames[i]))))
            return 0;
    if (!(m_pFrmCover = find("DlgGangAchievement_Item_FrmCover")))
        return 0;
    // The designed height stands in until the first Fill computes the real one.
    m_nFullHeight = GetSize().height;
    return 1;
}

// Measured from the date label's place whether or not the label is shown, so open and completed
// challenges collapse to the same height. A label at y 60 with height 16 gives 60 + 16 + 4 = 80.
int32_t PnlGangAchievementItem::GetCollapsedHeight() const
{
    return m_pLblDate ? Bottom(m_pLblDate) + kItemGap : 0;
}

void PnlGangAchievementItem::Resize(int32_t height)
{
    SetSize(HUD_SIZE(GetSize().width, height));
}

void PnlGangAchievementItem::Fill(const GuildChallengeTemplate& challenge, const GuildChallengeInfoEntry& entry,
                                  bool keepSize)
{
    if (!Bound())
        return;
    // nNode2 is the type the view list filters by, and the lately list hands it on when a row is
    // clicked.
    m_nType = challenge.nNode2;
    m_nChallengeId = challenge.nChallengeId;
    CHUDRes* res = GetHUDRes();
    m_pSlotIcon->SetBGStyle(res ? res->GetBGStyle(challenge.nIconId) : nullptr);
    m_pLblTitle->SetCaption(ItemText(challenge.szName, sizeof(challenge.szName)));
    m_pLblTxt->SetCaption(ItemText(challenge.szDesc, sizeof(challenge.szDesc)));

    // A reward below 1 hides its label and leaves the old caption in place, which the next shown
    // reward overwrites.
    if (challenge.nRewardGuildBoom >= 1) {
        m_pLblDevotion->SetCaption(ItemKey("IDS_DLG_GANGACHIEVEMENT_ITEM_LBLDEVOTION", challenge.nRewardGuildBoom));
        m_pLblDevotion->SetTipsText(ItemKey("IDS_DLG_GANGACHIEVEMENT_ITEM_LBLDEVOTION_TIPS", challenge.nRewardGuildBoom),
                                    true);
    }
    m_pLblDevotion->Show(challenge.nRewardGuildBoom >= 1);
    if (challenge.nRewardGuildFunds >= 1) {
        const std::u16string funds = ItemMoney(challenge.nRewardGuildFunds);
        m_pLblMoney->SetCaption(ItemKey("IDS_DLG_GANGACHIEVEMENT_ITEM_LBLMONEY", funds));
        m_pLblMoney->SetTipsText(ItemKey("IDS_DLG_GANGACHIEVEMENT_ITEM_LBLMONEY_TIPS", funds), true);
    }
    m_pLblMoney->Show(challenge.nRewardGuildFunds >= 1);

    const bool completed = gang_challenge::State(entry) == gang_challenge::kStateCompleted;
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 are shown as 2024 and 1. If the
    // conversion fails, the caption is emptied, or a reused row would show the date of its former
    // challenge.
    if (completed && win_localtime64(int64_t(gang_challenge::CompletionTime(entry)), &local))
        m_pLblDate->SetCaption(ItemKey("IDS_DLG_GANGACHIEVEMENT_ITEM_LBLDATE", local.tm_year + 1900, local.tm_mon + 1,
                                       local.tm_mday));
    else if (completed)
        m_pLblDate->SetCaption(std::u16string());
    m_pLblDate->Show(completed);
    m_pFrmCover->Show(!completed);

    // From here y is the top of the next visible part, and only parts that are shown move it on.
    int32_t y = GetCollapsedHeight();
    const int32_t kinds[kCheckpoints] = {challenge.nCheck1Type, challenge.nCheck2Type, challenge.nCheck3Type,
                                         challenge.nCheck4Type};
    const int32_t counts[kCheckpoints] = {challenge.nCheck1Count, challenge.nCheck2Count, challenge.nCheck3Count,
                                          challenge.nCheck4Count};
    const char* descs[kCheckpoints] = {challenge.szCheck1Desc, challenge.szCheck2Desc, challenge.szCheck3Desc,
                                       challenge.szCheck4Desc};
    for (int32_t k = 0; k < kCheckpoints; ++k) {
        CHUDCheckBox* box = m_pChkCheckPoint[k];
        CHUDProgressBar* bar = m_pPbr[k];
        // A kind of 0 or less means the challenge doesn't use this checkpoint. Later ones still
        // keep their own index into the entry's progress.
        if (kinds[k] <= 0) {
            box->Show(false);
            bar->Show(false);
            continue;
        }
        const SlotValueEntry& progress = entry.stCheckpoints[k];
        const int32_t current = int32_t(progress.nValue);
        const std::u16string desc = ItemText(descs[k], sizeof(challenge.szCheck1Desc));
        MoveTo(box, y);
        box->Show(true);
        box->SetCheck(progress.byValue1 == 1 ? 1 : 0);
        // Box and bar share one line, so y advances by the bar's height alone.
        MoveTo(bar, y);
        std::u16string caption;
        // Money kinds format both numbers as amounts and bypass the string table; the others put
        // plain numbers into the table's text.
        if (ItemMoneyCheckpoint(kinds[k]))
            FormatW(caption, u"%s%s/%s", desc, ItemMoney(current), ItemMoney(counts[k]));
        else
            caption = ItemKey("IDS_DLG_GANGACHIEVEMENT_ITEM_LBLCHECKPOINT_0", desc, current, counts[k]);
        bar->SetCaption(caption);
        bar->SetProgressRange(0, counts[k], 1);
        bar->SetProgress(current);
        bar->Show(true);
        y += bar->GetSize().height + kItemGap;
    }

    MoveTo(m_pLblTitlePrize, y);
    m_pLblTitlePrize->Show(true);
    y += m_pLblTitlePrize->GetSize().height + kItemGap;

    const int32_t itemIds[kRewardItems] = {challenge.nRewardItem1Id, challenge.nRewardItem2Id, challenge.nRewardItem3Id,
                                           challenge.nRewardItem4Id};
    const int32_t itemCounts[kRewardItems] = {challenge.nRewardItem1Count, challenge.nRewardItem2Count,
                                              challenge.nRewardItem3Count, challenge.nRewardItem4Count};
    bool anyItem = false;
    for (int32_t k = 0; k < kRewardItems; ++k) {
        CHUDSlot* slot = m_pSlots[k];
        // The slot is hidden when the id is below 1, the template isn't found or no slot object
        // can be made, so the code below always has an object.
        const ItemTemplate* item =
            itemIds[k] >= 1 && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(uint32_t(itemIds[k])) : nullptr;
        CItemSlotObject* object = item ? CreateItemTemplateSlotObject(item) : nullptr;
        if (!object) {
            slot->Show(false);
            continue;
        }
        std::u16string count;
        FormatW(count, u"%d", itemCounts[k]);
        object->SetCountText(count);
        slot->SetObject(object);
        // Only y changes; each slot keeps its own x, and a hidden slot leaves its place in the
        // line empty.
        MoveTo(slot, y);
        slot->Show(true);
        anyItem = true;
    }
    // All the slots share one line, so y moves on once, by the first slot's height even if that
    // slot is hidden.
    if (anyItem)
        y += m_pSlots[0]->GetSize().height + kItemGap;

    const int32_t prizes[kPrizes] = {challenge.nRewardGolden, challenge.nRewardGoldenTicket, challenge.nRewardSilver,
                                     challenge.nRewardSilverTicket};
    static const char* const kPrizeKeys[kPrizes] = {"IDS_DLG_GANGACHIEVEMENT_ITEM_LBLPRIZEPERSONAL_GOLD",
                                                    "IDS_DLG_GANGACHIEVEMENT_ITEM_LBLPRIZEPERSONAL_GOLDTICKET",
                                                    "IDS_DLG_GANGACHIEVEMENT_ITEM_LBLPRIZEPERSONAL_SILVER",
                                                    "IDS_DLG_GANGACHIEVEMENT_ITEM_LBLPRIZEPERSONAL_SILVERTICKET"};
    // All prize labels take the first one's x, forming a single column whatever their designed
    // places were.
    const int32_t prizeX = m_pLblPrize[0]->GetPos().x;
    for (int32_t k = 0; k < kPrizes; ++k) {
        CHUDLabel* label = m_pLblPrize[k];
        if (prizes[k] < 1) {
            label->Show(false);
            continue;
        }
        label->SetPos(HUD_POSITION(prizeX, y));
        label->SetCaption(ItemKey(kPrizeKeys[k], ItemMoney(prizes[k])));
        label->Show(true);
        y += label->GetSize().height + kItemGap;
    }
    // With a collapsed height of 80, two bars of height 20, a heading of 16, slots of 40 and one
    // prize of 16, y runs 80, 104, 128, 148, 192, 212, and 212 is stored.
    m_nFullHeight = y;

    // With keepSize the panel's present height and expansion stay, and the new full height is
    // applied when the row is next expanded.
    if (!keepSize) {
        m_pChkRelate->SetCheck(0);
        Resize(GetCollapsedHeight());
        m_bExpanded = false;
    }
}

// m_bExpanded decides the direction and the check box merely follows it. The owning list has to
// recompute its scroll bars because the row's height changed; a row without an owner just resizes.
void PnlGangAchievementItem::ToggleExpand()
{
    if (!Bound())
        return;
    if (m_bExpanded) {
        m_pChkRelate->SetCheck(0);
        Resize(GetCollapsedHeight());
        m_bExpanded = false;
    } else {
        m_pChkRelate->SetCheck(1);
        Resize(m_nFullHeight);
        m_bExpanded = true;
    }
    if (m_pOwner)
        m_pOwner->UpdateScrollBars();
}
