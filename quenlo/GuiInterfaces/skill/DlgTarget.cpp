/*
 * Shows the selected object in a small window: name, level, hit points, an icon, buffs, and a
 * context menu for other players. Control comes in through game events: a selection event leads to
 * SelectTarget, which sorts the object by its registry flags, fills the labels from the NPC or
 * player record and picks one of three frame panels. From then on Render reads the record again at
 * each drawing, so hit points, colours and levels follow the data without an event of their own.
 * The target id and the NPC, player and own-player flags are the shared state; the two record
 * getters depend on them, so they must be set before anything is shown. ForgetTarget resets that
 * state when the selection ends.
 */
#include "DlgTarget.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <DataRecords.h>

#include "BuffInfo.h"
#include "BuffSpec.h"
#include "CharData.h"
#include "CharRecords.h"
#include "CharSelRecords.h"
#include "ChatMgr.h"
#include "ClientObjectRegistry.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgPeaceDuel.h"
#include "DlgPlayerHint.h"
#include "GameActions.h"
#include "GangSpec.h"
#include "GuideSystem.h"
#include "HUDFactoryMgr.h"
#include "HUDInput.h"
#include "HUDLabel.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDModelPicture.h"
#include "HUDPanel.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HeadGUIMgr.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "MouseInput.h"
#include "NpcSpec.h"
#include "PanelTargetBtn.h"
#include "PlayerController.h"
#include "ServerObjectMgr.h"
#include "SkillSlotFunctions.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "WorldRecords.h"
#include "iltmessage.h"

namespace {

// The source name handed to each load failure line of OnInitDialog, next to the name of the member
// that could not be bound.
constexpr const char* kTargetFile = "GuiInterfaces\\DlgTarget";
constexpr int32_t kTargetForeignFrameStyle = 2113;
constexpr int32_t kTargetMenuChoice = 116;
// Slot property that marks a buff slot as taken. OnInitDialog and the start of RefreshBuffs clear
// it, and RefreshBuffs sets it on each slot it fills.
constexpr const char* kTargetSlotInUse = "SLOT_IN_USED";
// NPC kinds.
constexpr uint8_t kTargetKindMonster = 3;
constexpr uint8_t kTargetKindElite = 4;
constexpr uint8_t kTargetKindBoss = 5;
constexpr uint8_t kTargetKindPet = 6;
constexpr uint8_t kTargetKindGuildBuilding = 17;
// The level label's value while no level is known: the label is empty.
constexpr int32_t kTargetNoLevel = INT32_MIN;
// A bit in the record's dwFlags, so it is tested with a mask and not by equality.
constexpr uint32_t kTargetFlagOutlaw = 0x02;
// The limit itself already counts: a record with nSin 499 gets style 1250, one with 500 gets style
// 1251.
constexpr uint32_t kTargetSinLimit = 500;
// Buff effects that end the selection.
constexpr uint32_t kTargetEffectHidden = 114;
constexpr uint32_t kTargetEffectStealth = 9;

// The constructor registers and the destructor unregisters from this one list, so the two cannot
// drift apart. An id added here also needs a case in OnGameEvent, which otherwise answers 0 for
// it.
const uint32_t kTargetTargetEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_NOTIFY_GOTO_MAP,
                                  INLMSG_OBJECT_SELECTD, INLMSG_BUFF_UPDATE, INLMSG_S2C_GUI_TARGET};

const HUDFontStyle* TargetFontStyle(int32_t id)
{
    return GetHUDRes() ? GetHUDRes()->GetFontStyle(id) : nullptr;
}

const HUDSplitStyle* TargetSplitStyle(int32_t id)
{
    return GetHUDRes() ? GetHUDRes()->GetSplitStyle(id) : nullptr;
}

std::u16string TargetDecimal(int32_t value)
{
    std::u16string text;
    FormatW(text, u"%d", value);
    return text;
}

// Reads at most the given number of bytes, because a record's name field may be filled to its end
// without a terminator. A 4-byte field holding "Anna" gives all four characters and no read beyond
// them.
std::string TargetNameOf(const char* text, size_t bytes)
{
    return std::string(text, strnlen(text, bytes));
}

} // namespace

DlgTarget::DlgTarget() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTarget, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTargetTargetEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgTarget::OnGameEvent));
}

DlgTarget::~DlgTarget()
{
    // Clears the global only while it still names this window, so a newer window that has claimed
    // it keeps its claim.
    if (g_pDlgTarget == this)
        g_pDlgTarget = nullptr;
    // FindInstance may answer null, and then there is nothing to unregister from. Otherwise each
    // callback bound to this object has to go before the object does.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTargetTargetEvents)
            events->Unregister(eventId, this);
    // The frame only points at its context menu; the menu is ours.
    SetContextMenu(nullptr);
    delete m_pMenuSameCamp;
}

int DlgTarget::OnInitDialog()
{
    // Loaded apart from the window's own layout and owned by this class, which deletes it in the
    // destructor.
    m_pMenuSameCamp = GetFactoryMgr()->LoadMenu("MenuTargetSameCamp.xml");
    if (!m_pMenuSameCamp) {
        LogLoadControlFailed("m_pMenuSameCamp", kTargetFile, __LINE__);
        return 0;
    }
    // Word 1 of the notify message carries the id of the chosen item, which RunMenuItem switches
    // on.
    m_pMenuSameCamp->AddEventHandler(this, kTargetMenuChoice, [this](CHUDMessage* message) {
        RunMenuItem(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
    });
    // One row per control of the window's layout: where to store it, its layout name, the member
    // name for the failure line, and a type test. The store is a plain CHUDWindow pointer so that
    // one loop can serve controls of different classes.
    struct Binding {
        CHUDWindow** member;
        const char* control;
        const char* name;
        bool (*check)(CHUDWindow*);
    };
    CHUDWindow* name = nullptr;
    CHUDWindow* level = nullptr;
    CHUDWindow* hp = nullptr;
    CHUDWindow* iconBg = nullptr;
    CHUDWindow* icon = nullptr;
    CHUDWindow* mpic = nullptr;
    const Binding bindings[] = {
        {&name, "DlgTarget_Lable_Name", "m_pLblName", [](CHUDWindow* w) { return dynamic_cast<CHUDLabel*>(w) != nullptr; }},
        {&level, "DlgTarget_Label_Grade_Value", "m_pLblLevel",
         [](CHUDWindow* w) { return dynamic_cast<CHUDLabel*>(w) != nullptr; }},
        {&hp, "DlgTarget_ProgressBar", "m_pProgessBarHP",
         [](CHUDWindow* w) { return dynamic_cast<CHUDProgressBar*>(w) != nullptr; }},
        {&iconBg, "DlgTarget_PicProfessionBGMini", "m_pPicProfessionBGMini",
         [](CHUDWindow* w) { return dynamic_cast<CHUDPicture*>(w) != nullptr; }},
        {&icon, "DlgTarget_Slot_Profession", "m_pSltRace",
         [](CHUDWindow* w) { return dynamic_cast<CHUDSlot*>(w) != nullptr; }},
        {&m_pFrmName, "DlgTarget_Name", "m_pFrmName", [](CHUDWindow* w) { return w != nullptr; }},
        {&m_pPanel, "DlgTarget_Level", "m_pPanel", [](CHUDWindow* w) { return dynamic_cast<CHUDContainer*>(w) != nullptr; }},
    };
    for (const Binding& binding : bindings) {
        *binding.member = FindChildByName(binding.control);
        // A missing control fails here too, since each test answers false for null. The first
        // failure ends the initialisation with 0.
        if (!binding.check(*binding.member)) {
            LogLoadControlFailed(binding.name, kTargetFile, __LINE__);
            return 0;
        }
    }
    // The casts need no further test: the loop above has proved each type with dynamic_cast.
    m_pLblName = static_cast<CHUDLabel*>(name);
    m_pLblLevel = static_cast<CHUDLabel*>(level);
    m_pProgessBarHP = static_cast<CHUDProgressBar*>(hp);
    m_pPicProfessionBGMini = static_cast<CHUDPicture*>(iconBg);
    m_pSltRace = static_cast<CHUDSlot*>(icon);

    // One frame panel per look of the target, with the pictures its layout must contain. The
    // normal look has three pictures and the other two have four, so a null entry means there is
    // no fourth one to check.
    struct Variant {
        CHUDPanel** member;
        const char* layout;
        const char* name;
        const char* pictures[4];
    };
    const Variant variants[] = {
        {&m_pPanelNormal, "DlgTarget_Normal.xml", "m_pPanelNormal",
         {"DlgTarget_Normal_PicNameBG", "DlgTarget_Normal_PicNameBGSide", "DlgTarget_Normal_PicHeadBGCover", nullptr}},
        {&m_pPanelBoss, "DlgTarget_Boss.xml", "m_pPanelBoss",
         {"DlgTarget_Boss_PicNameBG", "DlgTarget_Boss_PicNameBGSide", "DlgTarget_Boss_PicHeadBGCover",
          "DlgTarget_Boss_PicLevelBoss"}},
        {&m_pPanelElite, "DlgTarget_Elite.xml", "m_pPanelElite",
         {"DlgTarget_Elite_PicNameBG", "DlgTarget_Elite_PicNameBGSide", "DlgTarget_Elite_PicHeadBGCover",
          "DlgTarget_Elite_PicLevelElite"}},
    };
    auto* container = static_cast<CHUDContainer*>(m_pPanel);
    for (const Variant& variant : variants) {
        CHUDPanel* panel = GetFactoryMgr()->LoadPanel(variant.layout, container);
        // Stays true only if the panel loaded and each listed picture is in it with the right
        // type. The member is set after that, so a panel with an incomplete layout is never
        // stored.
        bool complete = panel != nullptr;
        for (const char* picture : variant.pictures)
            if (complete && picture && !dynamic_cast<CHUDPicture*>(panel->FindChildByName(picture)))
                complete = false;
        if (!complete) {
            LogLoadControlFailed(variant.name, kTargetFile, __LINE__);
            return 0;
        }
        *variant.member = panel;
    }
    m_pPanelBuff = LoadPanelUi<CHUDPanel>("DlgTarget_Buff.xml", this);
    if (!m_pPanelBuff) {
        LogLoadControlFailed("m_pPanelBuff", kTargetFile, __LINE__);
        return 0;
    }
    for (int32_t row = 0; row < kBuffRows; ++row)
        for (int32_t column = 0; column < kBuffsPerRow; ++column) {
            std::string slotName;
            // The layout names its slots by row and column from zero, so the first is "Buff_0_0"
            // and the next in that row "Buff_0_1".
            FormatA(slotName, "Buff_%d_%d", row, column);
            auto* slot = dynamic_cast<CHUDSlot*>(m_pPanelBuff->FindChildByName(slotName.c_str()));
            if (!slot) {
                LogLoadControlFailed("m_pPanelBuff", kTargetFile, __LINE__);
                return 0;
            }
            slot->SetDragEnable(false);
            slot->Show(false);
            slot->GetProperties().SetBool(kTargetSlotInUse, 0);
            m_pBuffSlots[row][column] = slot;
        }
    m_pPanelBtn = LoadPanelUi<PanelTargetBtn>("DlgTarget_Btn.xml", this);
    if (!m_pPanelBtn) {
        LogLoadControlFailed("m_pPanelBtn", kTargetFile, __LINE__);
        return 0;
    }
    mpic = FindChildByName("DlgTarget_Mpic");
    m_pMpic = dynamic_cast<CHUDModelPicture*>(mpic);
    if (!m_pMpic) {
        LogLoadControlFailed("m_pMpic", kTargetFile, __LINE__);
        return 0;
    }
    // The look the layout gave the name, kept before any target changes it. The style methods
    // return to these values when a target needs no special font, colour or frame.
    m_pNameFont = m_pLblName->GetFontStyle();
    m_pNameColour = m_pLblName->GetColorStyle();
    m_pNameFrameStyle = m_pFrmName->GetSplitStyle();
    return 1;
}

// Follows the same rule as ShowVariant: a kind other than elite or boss, 0 included, means the
// normal panel.
CHUDPanel* DlgTarget::GetVariantPanel(int32_t kind) const
{
    return kind == kTargetKindElite ? m_pPanelElite : kind == kTargetKindBoss ? m_pPanelBoss : m_pPanelNormal;
}

CHUDSlot* DlgTarget::GetBuffSlot(int32_t row, int32_t column) const
{
    if (row < 0 || row >= kBuffRows || column < 0 || column >= kBuffsPerRow)
        return nullptr;
    return static_cast<CHUDSlot*>(m_pBuffSlots[row][column]);
}

// The player's own record comes from its own getter and not from the lookup by id, which is why
// m_bOwnPlayer must be set before this is called. Null when the target is no player or no record
// is found.
const CHAR_DATA* DlgTarget::CurrentPlayerData() const
{
    if (!g_pServerObjectMgr || !m_bPlayer)
        return nullptr;
    return m_bOwnPlayer ? g_pServerObjectMgr->GetPlayerCharData() : g_pServerObjectMgr->GetCharData(m_nTargetId);
}

// Null unless SelectTarget has marked the target as an NPC. A non-null result also proves that
// g_pServerObjectMgr is set, which callers rely on.
const NpcInfoEntry* DlgTarget::CurrentNpcData() const
{
    return g_pServerObjectMgr && m_bNpc ? g_pServerObjectMgr->GetNpcData(m_nTargetId) : nullptr;
}

void DlgTarget::ForgetTarget()
{
    m_nTargetId = 0;
    m_strTargetName.clear();
    m_bNpc = false;
    m_bPlayer = false;
    m_bOwnPlayer = false;
    m_bMenuAllowed = 0;
    m_nLevelCap = 0;
    // Differs from kTargetNoLevel, so the next target's level is written to the label even when it
    // is the empty one.
    m_nShownLevel = -1;
}

void DlgTarget::SelectTarget(uint64_t id)
{
    ForgetTarget();
    // Stored even when the object lookup below fails. Render then finds no object for the id,
    // forgets the target and hides the window.
    m_nTargetId = id;
    HOBJECT object = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(id) : nullptr;
    if (!object || !m_pSltRace)
        return;
    // SetIcon shows these two again but never hides them, so without this a target with no icon
    // would keep the one of the target before it.
    m_pSltRace->Show(false);
    m_pPicProfessionBGMini->Show(false);
    // Zero stands for an unknown own id and is excluded in the comparison further down, so a
    // target id of 0 is not taken for the player.
    const uint32_t ownId = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
    int32_t kind = 0;
    // Interactive models get no target window: the window is hidden, the guide system is told the
    // model's nValue3 if there is a record, and nothing below runs.
    if (g_pClientObjectRegistry->HasFlags(object, CClientObjectRegistry::kInteractiveModel)) {
        Show(false);
        if (const ModelInfoEntry* model = g_pServerObjectMgr ? g_pServerObjectMgr->GetActiveModelData(id) : nullptr)
            CGuideSystem::GetInstance()->FireEvent(28, uint32_t(model->nValue3), nullptr);
        return;
    }
    if (g_pClientObjectRegistry->HasFlags(object, CClientObjectRegistry::kNpc)) {
        // Set before ShowNpc, because CurrentNpcData answers null without it and nothing would be
        // filled. The player branches set their flags first for the same reason.
        m_bNpc = true;
        ShowNpc();
        m_pPanelBtn->Show(false);
        m_pPanelBuff->Show(true);
        if (const NpcInfoEntry* npc = CurrentNpcData()) {
            kind = npc->byKind;
            if (kind == kTargetKindMonster || kind == kTargetKindElite || kind == kTargetKindBoss)
                CGuideSystem::GetInstance()->FireEvent(25, 0, nullptr);
        }
    } else if (g_pClientObjectRegistry->HasFlags(object, CClientObjectRegistry::kOtherPlayer)) {
        m_bPlayer = true;
        ShowPlayer();
        m_pPanelBtn->Show(true);
        m_pPanelBuff->Show(true);
        // Granted to other players alone. For NPCs and the own player it stays at the 0 that
        // ForgetTarget set, and OpenMenu stops there.
        m_bMenuAllowed = 1;
    } else if (g_pClientObjectRegistry->HasFlags(object, CClientObjectRegistry::kLocalPlayer) ||
               (ownId != 0 && id == ownId)) {
        m_bPlayer = true;
        m_bOwnPlayer = true;
        ShowPlayer();
        m_pPanelBtn->Show(false);
    }
    // A player leaves kind at 0 and so gets the normal frame.
    ShowVariant(kind);
    RefreshBuffs();
    Show(true);
}

void DlgTarget::ShowVariant(int32_t kind)
{
    m_pPanelElite->Show(kind == kTargetKindElite);
    m_pPanelBoss->Show(kind == kTargetKindBoss);
    m_pPanelNormal->Show(kind != kTargetKindElite && kind != kTargetKindBoss);
}

// The owner's level, limited by the template level that ShowNpc stored in m_nLevelCap. With a cap
// of 30, an owner of level 45 gives 30 and one of level 12 gives 12; an owner without a record
// counts as level 0.
int32_t DlgTarget::OwnedNpcLevel(const NpcInfoEntry& npc) const
{
    const uint64_t owner = npc.nOwnerId;
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(owner) : nullptr;
    // The own player may be absent from the lookup by id, so an owner id that matches the player
    // falls back to the player's own record.
    if (!record && g_pServerObjectMgr && uint32_t(owner) == g_pServerObjectMgr->GetPlayerId())
        record = g_pServerObjectMgr->GetPlayerCharData();
    const int32_t ownerLevel = record ? int32_t(record->nLevel) : 0;
    return std::min(ownerLevel, m_nLevelCap);
}

// Writes the caption only on a change, which spares the label the formatting when Render passes
// the same level again and again. Setting m_nShownLevel to -1 beforehand forces the write.
void DlgTarget::SetLevelText(int32_t level)
{
    if (level == m_nShownLevel)
        return;
    m_nShownLevel = level;
    m_pLblLevel->SetCaption(level == kTargetNoLevel ? std::u16string() : TargetDecimal(level));
}

void DlgTarget::ShowNpc()
{
    const NpcInfoEntry* npc = CurrentNpcData();
    const NpcTemplate* data = npc && g_pDataTemplate ? g_pDataTemplate->GetNpcTemplate(npc->nTemplateId) : nullptr;
    if (!data)
        return;
    // Must precede the pet case below, since OwnedNpcLevel reads the cap.
    m_nLevelCap = data->iLevel;
    const uint8_t kind = npc->byKind;
    // An NPC's own level sits in no known field of its record: only a pet's
    // (its owner's, capped by the template) and a guild building's show.
    int32_t level = kTargetNoLevel;
    if (kind == kTargetKindPet) {
        level = OwnedNpcLevel(*npc);
    } else if (kind == kTargetKindGuildBuilding) {
        // Shown as 0 when the guild's building entry or its level row cannot be found, unlike the
        // other kinds, whose label stays empty.
        level = 0;
        const GuildBuildingEntry* entry =
            g_pGangSpec ? g_pGangSpec->GetBuilding(uint32_t(npc->nOwnerId), npc->nBuildingId) : nullptr;
        const GangBuilding building = entry ? GangBuilding::From(*entry) : GangBuilding();
        if (const GuildBuildingLevel* row =
                entry ? g_pDataTemplate->GetGuildBuildingLevel(building.nBuildingId, int32_t(building.nLevel))
                      : nullptr)
            level = row->iLevel;
    }
    m_strTargetName = TargetNameOf(npc->szName, sizeof(npc->szName));
    m_pLblName->SetCaption(m_strTargetName.c_str());
    m_nShownLevel = -1;
    SetLevelText(level);
    // The base look first; ApplyNpcNameStyle then overrides it by kind. Kinds without a case there
    // keep this font and the foreign frame.
    m_pLblName->SetFontStyle(m_pNameFont);
    m_pFrmName->SetSplitStyle(TargetSplitStyle(kTargetForeignFrameStyle));
    SetHitPoints(int32_t(npc->nHp), int32_t(npc->nMaxHp));
    if (data->iDamageType != 0)
        SetIcon("ID_DAMAGETYPE_PICTUREMINI_ID_%d", "IDS_DAMAGETYPE_NAME_%d", data->iDamageType);
    ApplyNpcNameStyle();
}

// Both keys are formats that take the value: with 3, "IDS_PROFESSION_NAME_%d" becomes
// "IDS_PROFESSION_NAME_3". The picture and the tip are looked up separately, so a value without a
// picture leaves the slot hidden but still replaces its tip.
void DlgTarget::SetIcon(const char* pictureKey, const char* nameKey, int32_t value)
{
    std::string key;
    FormatA(key, pictureKey, value);
    if (const int32_t style = GetResID(key.c_str())) {
        if (GetHUDRes())
            if (const HUDBGStyle* bg = GetHUDRes()->GetBGStyle(style))
                m_pSltRace->SetBGStyle(bg);
        m_pSltRace->Show(true);
        m_pPicProfessionBGMini->Show(true);
    }
    FormatA(key, nameKey, value);
    const std::u16string& name = GetHUDStringByKey(key);
    if (name.empty())
        m_pSltRace->SetTips(nullptr, false);
    else
        m_pSltRace->SetTipsText(name, true);
}

// Called by ShowNpc and again at each drawing, so a change in the NPC's ownership list or in a pet
// owner's flags shows without a new selection.
void DlgTarget::ApplyNpcNameStyle()
{
    const NpcInfoEntry* npc = CurrentNpcData();
    if (!npc)
        return;
    // Undoes any colour left from an earlier target, since the cases below set fonts and frames
    // but mostly leave the colour alone.
    m_pLblName->SetColorStyle(m_pNameColour);
    const uint8_t kind = npc->byKind;
    const uint64_t ownId = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
    switch (kind) {
    case kTargetKindMonster:
    case kTargetKindElite:
    case kTargetKindBoss: {
        const int32_t style = kind == kTargetKindMonster ? (npc->byVariant ? 1218 : 1217)
                                                   : kind == kTargetKindElite ? 1219 : 1220;
        m_pLblName->SetFontStyle(TargetFontStyle(style));
        // The frame from the layout marks an NPC whose list in g_pNpcSpec contains the player; for
        // others the foreign frame is used.
        const bool ours = g_pNpcSpec && g_pNpcSpec->NpcListContains(m_nTargetId, ownId);
        m_pFrmName->SetSplitStyle(ours ? m_pNameFrameStyle : TargetSplitStyle(kTargetForeignFrameStyle));
        break;
    }
    case kTargetKindPet: {
        const CHAR_DATA* owner = g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(npc->nOwnerId) : nullptr;
        // The owner id has 64 bits and the player id 32, so the upper half must be zero as well.
        // Comparing the lower half alone would take a different owner with the same low bits for
        // the player.
        const bool own = uint32_t(npc->nOwnerId) == uint32_t(ownId) && (npc->nOwnerId >> 32) == 0;
        // The manager needs no null test here, because CurrentNpcData has already returned a
        // record through it.
        if (!owner && own)
            owner = g_pServerObjectMgr->GetPlayerCharData();
        if (owner)
            ApplyPlayerNameColour(*owner);
        m_pFrmName->SetSplitStyle(own ? m_pNameFrameStyle : TargetSplitStyle(kTargetForeignFrameStyle));
        break;
    }
    default:
        m_pFrmName->SetSplitStyle(TargetSplitStyle(kTargetForeignFrameStyle));
        break;
    }
}

void DlgTarget::ApplyPlayerNameColour(const CHAR_DATA& record)
{
    // The flag is tested before the sin value, so a record with both gets style 1252.
    if (record.dwFlags & kTargetFlagOutlaw) {
        m_pLblName->SetFontStyle(TargetFontStyle(1252));
    } else if (record.nSin >= kTargetSinLimit) {
        m_pLblName->SetFontStyle(TargetFontStyle(1251));
    } else {
        m_pLblName->SetFontStyle(TargetFontStyle(1250));
        m_pLblName->SetColorStyle(m_pNameColour);
    }
}

void DlgTarget::ShowPlayer()
{
    const CHAR_DATA* record = CurrentPlayerData();
    if (!record)
        return;
    m_strTargetName = TargetNameOf(record->szName, sizeof(record->szName));
    m_pLblName->SetCaption(m_strTargetName.c_str());
    m_pLblName->SetFontStyle(m_pNameFont);
    m_pFrmName->SetSplitStyle(TargetSplitStyle(kTargetForeignFrameStyle));
    // Makes SetLevelText write the label even if the last target had the same level.
    m_nShownLevel = -1;
    SetLevelText(int32_t(record->nLevel));
    const int32_t race = int32_t(record->nRace);
    // Races count from 1 here; with 0 no icon is looked up and the slot stays hidden as
    // SelectTarget left it.
    if (race >= 1)
        SetIcon("ID_PROFESSION_PICTUREMINI_ID_%d", "IDS_PROFESSION_NAME_%d", race);
    SetHitPoints(int32_t(record->nHp), int32_t(record->nMaxHp));
    m_pPanelBtn->EnableButtons(true);
}

void DlgTarget::SetHitPoints(int32_t current, int32_t maximum)
{
    // A negative value leaves the bar and its tip as they were.
    if (current < 0)
        return;
    // Keeps the bar and the tip within the maximum: 150 of 100 is shown as 100 of 100.
    const int32_t shown = std::min(current, maximum);
    m_pProgessBarHP->SetProgressRange(0, maximum, 1);
    m_pProgessBarHP->SetProgress(shown);
    std::u16string tip;
    FormatW(tip, GetHUDString("IDS_NUM_DIV_NUM").c_str(), shown, maximum);
    m_pProgessBarHP->RenewTipsText(tip, true);
}

void DlgTarget::RefreshBuffs()
{
    if (!m_pBuffSlots[0][0])
        return;
    // Every slot is emptied before the target is looked at, so a target without a buff list shows
    // none of the previous one's.
    for (auto& row : m_pBuffSlots)
        for (CHUDWindow* slot : row) {
            slot->Show(false);
            slot->GetProperties().SetBool(kTargetSlotInUse, 0);
        }
    const BuffList* buffs = g_pBuffSpec && m_nTargetId ? g_pBuffSpec->GetObjectBuffs(m_nTargetId) : nullptr;
    if (!buffs)
        return;
    // The whole list is walked once per row. Row 1 takes the buffs whose iBuffType is 1, and row 0
    // those of other types; buffs without a template or an icon are passed over.
    for (int32_t row = 0; row < kBuffRows; ++row) {
        for (const CBuffInfo& buff : *buffs) {
            const BuffTemplate* data = buff.GetBuffTemplate();
            if (!data || data->nIconPath == 0 || (data->iBuffType == 1) != (row == 1))
                continue;
            // The slot is sought before the object is made, so a full row ends the walk without
            // creating an object that has no place.
            auto* slot = static_cast<CHUDSlot*>(FindFreeBuffSlot(m_pBuffSlots[row], kBuffsPerRow));
            if (!slot)
                break;
            CBuffSlotObject* object = CreateBuffSlotObject(&buff, 0);
            if (!object)
                continue;
            object->SetObjectId(m_nTargetId);
            object->SetSize(slot->GetSize());
            slot->SetObject(object);
            slot->SetWindowData(data->iEffectRange < 1 ? 1 : 0);
            slot->GetProperties().SetBool(kTargetSlotInUse, 1);
            slot->Show(true);
        }
    }
}

int DlgTarget::Render(CHUDRenderMessage* message)
{
    // While hidden there is nothing to refresh, and the checks below would only forget and hide
    // again.
    if (!IsVisible())
        return CHUDDialog::Render(message);
    // Asks the registry by id each time instead of keeping the handle, so an object that has left
    // the world is noticed here and the window closes.
    HOBJECT object = g_pClientObjectRegistry && m_nTargetId ? g_pClientObjectRegistry->GetObject(m_nTargetId) : nullptr;
    if (!object) {
        ForgetTarget();
        Show(false);
        return 0;
    }
    if (g_pBuffSpec && (g_pBuffSpec->HasBuffEffect(m_nTargetId, kTargetEffectHidden) ||
                        g_pBuffSpec->HasBuffEffect(m_nTargetId, kTargetEffectStealth))) {
        ForgetTarget();
        Show(false);
        // Also drops the selection itself, beyond this window. The case above does not need it to
        // close the window, as the object is already gone.
        ClickNothing();
        return 0;
    }
    if (const NpcInfoEntry* npc = CurrentNpcData()) {
        ApplyNpcNameStyle();
        SetHitPoints(int32_t(npc->nHp), int32_t(npc->nMaxHp));
        // Other NPCs keep the level that ShowNpc wrote; a pet's can change with its owner's while
        // it is selected.
        if (npc->byKind == kTargetKindPet)
            SetLevelText(OwnedNpcLevel(*npc));
    } else if (const CHAR_DATA* record = CurrentPlayerData()) {
        SetLevelText(int32_t(record->nLevel));
        ApplyPlayerNameColour(*record);
        SetHitPoints(int32_t(record->nHp), int32_t(record->nMaxHp));
    }
    return CHUDDialog::Render(message);
}

void DlgTarget::OnRButtonUp(CHUDMouseMessage* message)
{
    const HUD_POSITION cursor = GetHUDCursorPos();
    // The menu belongs to the name label: a right click elsewhere in the window goes to the base
    // class.
    if (!m_pLblName || !m_pLblName->GetScreenRect().Contains(cursor)) {
        CHUDDialog::OnRButtonUp(message);
        return;
    }
    OpenMenu();
}

void DlgTarget::OpenMenu()
{
    if (!m_pMenuSameCamp)
        return;
    // The same item invites when the player is in a gang and applies when not; RunMenuItem picks
    // the matching action when it is chosen.
    if (CHUDMenuItem* item = m_pMenuSameCamp->FindItem(kItemGang))
        m_pMenuSameCamp->SetItemCaption(item, GetHUDString(IsInGang() ? "IDS_MENU_TARGET_INVITE_GANG"
                                                                       : "IDS_MENU_TARGET_APPLY_GANG"));
    if (!m_bMenuAllowed)
        return;
    // Attached to the frame once, at the first opening. The frame does not own the menu, so the
    // destructor detaches it before deleting it.
    if (!m_bMenuAttached) {
        SetContextMenu(m_pMenuSameCamp);
        m_bMenuAttached = true;
    }
    m_pMenuSameCamp->Popup(GetHUDCursorPos(), this);
    if (CHUDMenuItem* item = m_pMenuSameCamp->FindItem(kItemName)) {
        // The first item serves as a heading with the target's name, so it is disabled and cannot
        // be chosen.
        m_pMenuSameCamp->EnableItem(item, false);
        std::u16string name;
        MultiByteToWide(m_strTargetName.c_str(), name, true);
        m_pMenuSameCamp->SetItemCaption(item, name);
    }
}

void DlgTarget::RunMenuItem(int32_t item)
{
    // A copy, and the target's id, taken first: the society actions may ask,
    // and a target change during the question changes the members.
    const std::string target = m_strTargetName;
    const char* name = target.c_str();
    const uint64_t targetId = m_nTargetId;
    switch (item) {
    case kItemWhisper:
        if (CChatMgr* chat = CChatMgr::GetInstance())
            chat->SetWhisperTarget(name, false);
        break;
    case kItemTeam:
        SendSocietyAction(1, name, 0, "");
        break;
    case kItemTrade:
        SendTradeInviteByName(name);
        break;
    case kItemFriend:
        SendSocietyAction(257, name, 0, "");
        break;
    case kItemFollow:
        if (CPlayerController* controller = CPlayerController::GetInstance())
            controller->StartFollow(targetId);
        break;
    case kItemAction1617:
        SendSocietyAction(1617, name, 0, "");
        break;
    case kItemView:
        RequestViewPlayer(name);
        break;
    case kItemCopyName: {
        std::u16string wide;
        MultiByteToWide(name, wide, true);
        CopyTextToClipboard(wide);
        break;
    }
    case kItemAction259:
        SendSocietyAction(259, name, 0, "");
        break;
    case kItemGang:
        // Asks IsInGang again at the moment of choice: 515 goes with the invite caption, 516 with
        // the apply caption.
        SendSocietyAction(IsInGang() ? 515 : 516, name, 0, "");
        break;
    case kItemDuel:
        SendSocietyAction(1536, name, 0, "");
        // The duel window learns the opponent from the id copied at the top, so a target change
        // while the request was being made does not alter it.
        if (g_pDlgPeaceDuel)
            g_pDlgPeaceDuel->m_nOpponentId = uint32_t(targetId);
        break;
    default:
        break;
    }
}

void DlgTarget::OnHide()
{
    // The open menu is a popup of the screen and not a child of this window, so hiding the window
    // would leave it standing with choices for a target no longer shown.
    if (m_pMenuSameCamp)
        if (CHUDScreen* screen = GetScreen(); screen && screen->IsPopup(m_pMenuSameCamp))
            screen->RemovePopup(m_pMenuSameCamp);
    CHUDDialog::OnHide();
}

uint32_t DlgTarget::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
    case INLMSG_NOTIFY_GOTO_MAP:
        ForgetTarget();
        // The model picture is not part of ForgetTarget, so it is emptied here; otherwise the
        // model would outlast the logout or map change.
        if (m_pMpic)
            m_pMpic->SetModel(nullptr, false);
        return 1;
    case INLMSG_OBJECT_SELECTD: {
        if (!reader)
            return 1;
        const uint64_t id = reader->ReadBits64(64);
        // Runs before the head display is told, and an id without an object passes null there.
        SelectTarget(id);
        HeadGUIMgr::GetInstance()->SetSelectedObject(
            g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(id) : nullptr);
        return 1;
    }
    case INLMSG_BUFF_UPDATE:
        // The message starts with the 64-bit id of the object whose buffs changed. Updates for
        // other objects are ignored, and without a target the id is not even read.
        if (reader && m_nTargetId && reader->ReadBits64(64) == m_nTargetId)
            RefreshBuffs();
        return 1;
    case INLMSG_S2C_GUI_TARGET: {
        if (!reader)
            return 1;
        // The object comes first and the 32-bit flag after it; the reader moves on with each read,
        // so the order must stay. This sets the model alone and leaves the selected target
        // untouched.
        HOBJECT object = reader->ReadObject();
        const uint32_t force = reader->ReadBits(32);
        if (m_pMpic)
            m_pMpic->SetModel(object, force != 0);
        return 1;
    }
    default:
        return 0;
    }
}
