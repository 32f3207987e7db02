#include "PanelPropertyAssistant.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "Base64.h"
#include "CharData.h"
#include "CharSelRecords.h"
#include "CharacterProfile.h"
#include "CursorMgr.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgPickUpSetting.h"
#include "DlgSpell.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDNumberEditBox.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "SystemMessage.h"
#include "UserProfile.h"
#include "iltmessage.h"
#include "KyvTime.h"
#include "kyvwin.h"

namespace {

constexpr int32_t kAssistEventClick = 107;
constexpr int32_t kAssistEventCheck = 109;
constexpr int32_t kAssistEventText = 115;
constexpr int32_t kAssistEventRightClick = 1017;
constexpr int32_t kAssistEventDragQuery = 1;
constexpr int32_t kAssistEventDrop = 2;
constexpr uint32_t kAssistDragAccepted = 1;
constexpr int32_t kAssistRecoverSlotKind = 47;
constexpr int32_t kAssistSpellSlotKind = 48;
constexpr int32_t kAssistFirstSpellSlot = 2;
constexpr uint32_t kAssistEventRestartTimer = 915;
constexpr uint32_t kAssistOnlyMedicine = 14253;
constexpr uint32_t kAssistTypeDrug = 2;
constexpr uint32_t kAssistTypeKeyed = 60;
constexpr int32_t kAssistStateEmpty = 32;
const char kAssistFile[] = "GuiInterfaces\\PanelPropertyAssistant";

const uint32_t kAssistEvents[] = {
    INLMSG_S2C_PLAYER_LOGIN,       INLMSG_NOTIFY_GOTO_MAP,       kAssistEventRestartTimer,
    INLMSG_S2C_PLAYER_LOGOUT,      INLMSG_AUTOFIGHT_RESPONSE,    INLMSG_AUTOFIGHT_SPELLSTATE,
    INLMSG_PICK_ITEM_RESPONSE,     INLMSG_ASSAILANT_SELECTD,     INLMSG_NOTIFY_ASS_REMOV_WORLDEITEM,
    INLMSG_ITEM_INSTANCE_UPDATE,   INLMSG_ITEM_CONTAINER_UPDATE, INLMSG_CURRENCY_NOTIFY,
    INLMSG_NTFY_CHAR_SETTING,      INLMSG_S2C_ITEMCOOLING_UPDATE};

// The presets: per skill slot four candidate nodes and the interval (-1:
// all along); variant 0 for professions 1 to 3.
struct AssistPresetRow {
    int32_t nNodes[4];
    int32_t nInterval;
};
const AssistPresetRow kAssistPresets[2][2][3] = {
    {{{{1, 3, 2, 1}, -1}, {{5046, -1, -1, -1}, -1}, {{-1, -1, -1, -1}, -1}},
     {{{1, 3, 2, 1}, -1}, {{5047, -1, -1, -1}, -1}, {{-1, -1, -1, -1}, -1}}},
    {{{{0, 3, 2, 1}, 6}, {{5026, -1, -1, -1}, -1}, {{5046, -1, -1, -1}, -1}},
     {{{0, -1, -1, -1}, 6}, {{5028, -1, -1, -1}, -1}, {{5047, -1, -1, -1}, -1}}}};

bool AssistChecked(const CHUDCheckBox* box)
{
    return box && box->GetCheck() != 0;
}

bool AssistChecked(const CHUDRadioButton* radio)
{
    return radio && radio->GetCheck() != 0;
}

const CHAR_DATA* AssistCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

std::string AssistKey(const char* key, size_t size)
{
    return std::string(key, strnlen(key, size));
}

template <typename T>
bool AssistBind(CHUDPanel* panel, T*& member, const char* control, const char* name, int line)
{
    member = dynamic_cast<T*>(panel->GetChildByName(control));
    if (member)
        return true;
    LogLoadControlFailed(name, kAssistFile, line);
    return false;
}

} // namespace

PanelPropertyAssistant::PanelPropertyAssistant(CHUDContainer* parent)
    : CHUDPanel(parent), m_pRecover(std::make_unique<CAssistRecover>()),
      m_pBattle(std::make_unique<CAssistBattle>())
{
    ClaimWindowGlobal(g_pPanelPropertyAssistant, this);
    m_pRecover->SetReplaceHook(&PanelPropertyAssistant::OnItemReplaced, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kAssistEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelPropertyAssistant::OnEvent));
}

PanelPropertyAssistant::~PanelPropertyAssistant()
{
    if (g_pPanelPropertyAssistant == this)
        g_pPanelPropertyAssistant = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kAssistEvents)
            events->Unregister(eventId, this);
    if (m_pSaveTimer) {
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pSaveTimer);
        delete m_pSaveTimer;
    }
}

int PanelPropertyAssistant::OnInitPanel()
{
    char control[96], member[96];
    bool ok = AssistBind(this, m_RecoverUI.m_pBtnAutoEat, "DlgProperty_Assistant_BtnAutoEat",
                         "m_RecoverUI.m_pBtnAutoEat", __LINE__);
    for (size_t i = 0; ok && i < kRecoverRows; ++i) {
        const struct {
            const char* control;
            const char* member;
        } names[] = {{"DlgProperty_Assistant_RadPoint%d", "m_RecoverUI.m_pRadPoint[nIdx]"},
                     {"DlgProperty_Assistant_RadPercent%d", "m_RecoverUI.m_pRadPercent[nIdx]"},
                     {"DlgProperty_Assistant_EdtPoint%d", "m_RecoverUI.m_pEdtPoint[nIdx]"},
                     {"DlgProperty_Assistant_EdtPercent%d", "m_RecoverUI.m_pEdtPercent[nIdx]"},
                     {"DlgProperty_Assistant_RecoverSlot%d", "m_RecoverUI.m_pSlotArray[nIdx]"}};
        auto name = [&](int k) {
            std::snprintf(control, sizeof(control), names[k].control, int(i));
            std::snprintf(member, sizeof(member), "%s", names[k].member);
        };
        name(0);
        ok = AssistBind(this, m_RecoverUI.m_pRadPoint[i], control, member, __LINE__);
        name(1);
        ok = ok && AssistBind(this, m_RecoverUI.m_pRadPercent[i], control, member, __LINE__);
        name(2);
        ok = ok && AssistBind(this, m_RecoverUI.m_pEdtPoint[i], control, member, __LINE__);
        name(3);
        ok = ok && AssistBind(this, m_RecoverUI.m_pEdtPercent[i], control, member, __LINE__);
        name(4);
        ok = ok && AssistBind(this, m_RecoverUI.m_pSlotArray[i], control, member, __LINE__);
    }
    for (size_t i = 0; ok && i < kSpellSlots; ++i) {
        std::snprintf(control, sizeof(control), "DlgProperty_Assistant_SlotSpell_%d", int(i));
        ok = AssistBind(this, m_FightUI.m_pSlotSpell[i], control, "m_FightUI.m_pSlotSpell[nIdx]", __LINE__);
        std::snprintf(control, sizeof(control), "DlgProperty_Assistant_RadAllAlong_%d", int(i));
        ok = ok && AssistBind(this, m_FightUI.m_pRadAllAlong[i], control, "m_FightUI.m_pRadAllAlong[nIdx]", __LINE__);
        std::snprintf(control, sizeof(control), "DlgProperty_Assistant_RadFrequency_%d", int(i));
        ok = ok &&
             AssistBind(this, m_FightUI.m_pRadFrequency[i], control, "m_FightUI.m_pRadFrequency[nIdx]", __LINE__);
        std::snprintf(control, sizeof(control), "DlgProperty_Assistant_EdtFrequency_%d", int(i));
        ok = ok &&
             AssistBind(this, m_FightUI.m_pEdtFrequency[i], control, "m_FightUI.m_pEdtFrequency[nIdx]", __LINE__);
    }
    ok = ok &&
         AssistBind(this, m_FightUI.m_pChkAutoTrump, "DlgProperty_Assistant_ChkAutoTrump", "m_FightUI.m_pChkAutoTrump",
                    __LINE__) &&
         AssistBind(this, m_FightUI.m_pChkAutoTrumpFirst, "DlgProperty_Assistant_ChkAutoTrumpFirst",
                    "m_FightUI.m_pChkAutoTrumpFirst", __LINE__) &&
         AssistBind(this, m_FightUI.m_pChkAutoRepair, "DlgProperty_Assistant_ChkAutoRepair",
                    "m_FightUI.m_pChkAutoRepair", __LINE__) &&
         AssistBind(this, m_FightUI.m_pEdtAreaRadius, "DlgProperty_Assistant_EdtAreaRadius",
                    "m_FightUI.m_pEdtAreaRadius", __LINE__) &&
         AssistBind(this, m_FightUI.m_pLblTime, "DlgProperty_Assistant_LblTime", "m_FightUI.m_pLblTime", __LINE__) &&
         AssistBind(this, m_FightUI.m_pBtnAutoPickUp, "DlgProperty_Assistant_BtnAutoPickUp",
                    "m_FightUI.m_pBtnAutoPickUp", __LINE__) &&
         AssistBind(this, m_FightUI.m_pBtnAutoFight, "DlgProperty_Assistant_BtnAutoFight",
                    "m_FightUI.m_pBtnAutoFight", __LINE__) &&
         AssistBind(this, m_FightUI.m_pBtnAuto1, "DlgProperty_Assistant_BtnAuto1", "m_FightUI.m_pBtnAuto1",
                    __LINE__) &&
         AssistBind(this, m_FightUI.m_pBtnAuto2, "DlgProperty_Assistant_BtnAuto2", "m_FightUI.m_pBtnAuto2", __LINE__);
    if (!ok)
        return 0;

    m_RecoverUI.m_pBtnAutoEat->AddEventHandler(this, kAssistEventClick, [this](CHUDMessage*) { OnEatButton(); });
    for (size_t i = 0; i < kRecoverRows; ++i) {
        auto save = [this](CHUDMessage*) { SaveRecoverSettings(); };
        m_RecoverUI.m_pRadPoint[i]->AddEventHandler(this, kAssistEventCheck, save);
        m_RecoverUI.m_pRadPercent[i]->AddEventHandler(this, kAssistEventCheck, save);
        m_RecoverUI.m_pEdtPoint[i]->AddEventHandler(this, kAssistEventText, save);
        m_RecoverUI.m_pEdtPercent[i]->AddEventHandler(this, kAssistEventText, save);
        CHUDSlot* slot = m_RecoverUI.m_pSlotArray[i];
        // Its place both ways the windows read one: the bag's items by window
        // data and tag, the shortcut bar's by slot kind and index.
        slot->SetSlotKind(kAssistRecoverSlotKind);
        slot->SetSlotIndex(int32_t(i));
        slot->SetWindowData(uint32_t(kAssistRecoverSlotKind));
        slot->SetTag(int32_t(i));
        slot->SetDragEnable(true);
        slot->AddEventHandler(this, kAssistEventRightClick, [this, i](CHUDMessage*) {
            m_RecoverUI.m_pSlotArray[i]->SetObject(nullptr);
            m_nRecoverTemplate[i] = 0;
            SaveRecoverSettings();
        });
        // Dropped outside every window: the slot lets go of its item.
        slot->AddEventHandler(this, kAssistEventDragQuery, [](CHUDMessage* message) {
            auto* drag = static_cast<CHUDDragMessage*>(message);
            if (drag && !drag->GetTarget())
                drag->SetResultFlags(kAssistDragAccepted, 1);
        });
        slot->AddEventHandler(this, kAssistEventDrop, [this, i](CHUDMessage* message) {
            auto* drag = static_cast<CHUDDragMessage*>(message);
            if (!drag || drag->GetTarget())
                return;
            drag->SetResultFlags(kAssistDragAccepted, 1);
            GetWindowManager()->ClearDragData();
            if (CCursorMgr* cursors = CCursorMgr::GetInstance())
                cursors->SetDefaultCursor();
            m_RecoverUI.m_pSlotArray[i]->SetObject(nullptr);
            m_nRecoverTemplate[i] = 0;
            SaveRecoverSettings();
        });
    }
    for (size_t i = 0; i < kSpellSlots; ++i) {
        auto save = [this](CHUDMessage*) { SaveBattleSettings(); };
        CHUDSlot* slot = m_FightUI.m_pSlotSpell[i];
        slot->SetSlotKind(kAssistSpellSlotKind);
        slot->SetSlotIndex(int32_t(i) + kAssistFirstSpellSlot);
        slot->SetDragEnable(false);
        slot->AddEventHandler(this, kAssistEventRightClick, [this, i](CHUDMessage*) {
            m_FightUI.m_pSlotSpell[i]->SetObject(nullptr);
            SaveBattleSettings();
        });
        m_FightUI.m_pRadAllAlong[i]->AddEventHandler(this, kAssistEventCheck, save);
        m_FightUI.m_pRadFrequency[i]->AddEventHandler(this, kAssistEventCheck, save);
        m_FightUI.m_pEdtFrequency[i]->AddEventHandler(this, kAssistEventText, save);
    }
    m_FightUI.m_pChkAutoTrump->AddEventHandler(this, kAssistEventCheck, [this](CHUDMessage*) { OnAutoTrumpChanged(); });
    m_FightUI.m_pChkAutoTrumpFirst->AddEventHandler(this, kAssistEventCheck,
                                                    [this](CHUDMessage*) { SaveBattleSettings(); });
    m_FightUI.m_pChkAutoRepair->AddEventHandler(this, kAssistEventCheck, [this](CHUDMessage*) {
        SaveBattleSettings();
        AutoRepairWhenDue();
    });
    m_FightUI.m_pEdtAreaRadius->AddEventHandler(this, kAssistEventText, [this](CHUDMessage*) { OnRadiusChanged(); });
    m_FightUI.m_pBtnAutoPickUp->AddEventHandler(this, kAssistEventClick, [](CHUDMessage*) {
        if (g_pDlgPickUpSetting)
            g_pDlgPickUpSetting->Show(!g_pDlgPickUpSetting->IsVisible());
    });
    m_FightUI.m_pBtnAutoFight->AddEventHandler(this, kAssistEventClick, [this](CHUDMessage*) { OnFightButton(); });
    m_FightUI.m_pBtnAuto1->AddEventHandler(this, kAssistEventClick, [this](CHUDMessage*) { ApplyPreset(0); });
    m_FightUI.m_pBtnAuto2->AddEventHandler(this, kAssistEventClick, [this](CHUDMessage*) { ApplyPreset(1); });
    return 1;
}

void PanelPropertyAssistant::OnPanelShow()
{
    CHUDPanel::OnPanelShow();
    WriteRecover(m_pRecover->GetSetting());
    WriteBattle(m_pBattle->GetSetting());
    if (!m_pSaveTimer) {
        m_pSaveTimer = new CTimer(NewTimerCallback(this, &PanelPropertyAssistant::OnSaveTimer), kSaveIntervalMs);
        m_pSaveTimer->SetOneShot(false);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pSaveTimer);
    }
    m_pSaveTimer->Start(true);
}

void PanelPropertyAssistant::OnPanelHide()
{
    CHUDPanel::OnPanelHide();
    if (m_pSaveTimer)
        m_pSaveTimer->Stop();
    SendChangedSettings();
}

void PanelPropertyAssistant::OnSaveTimer(CTimer*)
{
    SendChangedSettings();
}

void PanelPropertyAssistant::SendChangedSettings()
{
    if (!m_bBattleChanged && !m_bRecoverChanged)
        return;
    CShellRequest request(INLMSG_SAVE_CHAR_SETTING);
    std::string text;
    request.Bits(m_bBattleChanged ? 1 : 0, 1);
    if (m_bBattleChanged) {
        Base64Encode(&m_pBattle->GetSetting(), sizeof(AssistBattleSetting), text);
        request.Text(text.c_str());
    }
    request.Bits(m_bRecoverChanged ? 1 : 0, 1);
    if (m_bRecoverChanged) {
        Base64Encode(&m_pRecover->GetSetting(), sizeof(AssistRecoverSetting), text);
        request.Text(text.c_str());
    }
    request.ToServer(0);
    m_bBattleChanged = false;
    m_bRecoverChanged = false;
}

uint32_t PanelPropertyAssistant::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
    case INLMSG_NOTIFY_GOTO_MAP:
    case kAssistEventRestartTimer: return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        if (m_bFighting)
            StopFight();
        m_bBattleLoaded = false;
        m_bRecoverLoaded = false;
        {
            AssistBattleSetting battle = m_pBattle->GetSetting();
            battle.nStamp = 0;
            m_pBattle->SetSetting(battle);
        }
        m_pRecover->Reset();
        if (m_FightUI.m_pBtnAutoFight)
            m_FightUI.m_pBtnAutoFight->Enable(true);
        if (g_pDlgPickUpSetting)
            g_pDlgPickUpSetting->Show(false);
        return 1;
    case INLMSG_AUTOFIGHT_RESPONSE: {
        if (m_FightUI.m_pBtnAutoFight)
            m_FightUI.m_pBtnAutoFight->Enable(true);
        if (!reader || reader->Size() - reader->Tell() < 32)
            return 1;
        const uint32_t code = reader->ReadBits(32);
        if (code == 0)
            StartFight();
        else if (code == 2)
            StopFight();
        return 1;
    }
    case INLMSG_AUTOFIGHT_SPELLSTATE:
        if (reader && reader->Size() - reader->Tell() >= 32)
            m_pBattle->SetCastState(reader->ReadBits(32) != 0);
        return 1;
    case INLMSG_PICK_ITEM_RESPONSE:
        if (reader && reader->Size() - reader->Tell() >= 96) {
            const uint64_t id = reader->ReadBits64(64);
            m_pBattle->OnPickResult(id, reader->ReadBits(32));
        }
        return 1;
    case INLMSG_ASSAILANT_SELECTD:
        if (reader && reader->Size() - reader->Tell() >= 64)
            m_pBattle->OnAttacked(reader->ReadBits64(64));
        return 1;
    case INLMSG_NOTIFY_ASS_REMOV_WORLDEITEM:
        if (reader) {
            char key[AssistRecoverSetting::kKeySize] = {};
            reader->ReadString(key, sizeof(key));
            m_pBattle->Unblacklist(AssistKey(key, sizeof(key)));
        }
        return 1;
    case INLMSG_ITEM_INSTANCE_UPDATE:
    case INLMSG_ITEM_CONTAINER_UPDATE: {
        if (!reader || reader->Size() - reader->Tell() < 32)
            return 1;
        const uint32_t container = reader->ReadBits(32);
        if (container == CItemDAO::kContainerEquip) {
            AutoRepairWhenDue();
        } else if (container == CItemDAO::kContainerBag) {
            if (!m_bRecoverLoaded) {
                AssistRecoverSetting loaded;
                CAssistRecover::LoadSettings(GetCharacterProfile(), loaded);
                if (loaded.nStamp >= m_pRecover->GetSetting().nStamp) {
                    m_pRecover->SetSetting(loaded);
                    WriteRecover(loaded);
                }
                m_bRecoverLoaded = true;
            }
            RefreshRecoverSlots();
        }
        return 1;
    }
    case INLMSG_CURRENCY_NOTIFY: AutoRepairWhenDue(); return 1;
    case INLMSG_S2C_ITEMCOOLING_UPDATE: ShowRecoverCooldowns(); return 1;
    case INLMSG_NTFY_CHAR_SETTING: OnServerCopy(reader); return 1;
    default: return 0;
    }
}

void PanelPropertyAssistant::OnServerCopy(IMessageReader* reader)
{
    if (!reader || reader->Size() - reader->Tell() < 64)
        return;
    const uint32_t kind = reader->ReadBits(32);
    reader->ReadBits(32); // the announced length: the text is bounded by the buffer instead
    char text[kSettingTextBytes] = {};
    reader->ReadString(text, sizeof(text));
    text[sizeof(text) - 1] = 0;
    if (kind == 0) {
        AssistRecoverSetting record;
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        size_t length = sizeof(record);
        if (!Base64Decode(text, &record, length) || record.nStamp < m_pRecover->GetSetting().nStamp)
            return;
        m_pRecover->SetSetting(record);
        WriteRecover(record);
    } else if (kind == 1) {
        AssistBattleSetting record;
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        size_t length = sizeof(record);
        if (!Base64Decode(text, &record, length) || record.nStamp < m_pBattle->GetSetting().nStamp)
            return;
        m_pBattle->SetSetting(record);
        WriteBattle(record);
    }
}

bool PanelPropertyAssistant::UsesRecoverItem(uint32_t templateId) const
{
    const AssistRecoverSetting& setting = m_pRecover->GetSetting();
    for (uint32_t item : setting.nItem)
        if (templateId != 0 && item == templateId)
            return true;
    return false;
}

void PanelPropertyAssistant::SetAutoFight(bool on)
{
    if (!on)
        StopFight();
    CShellRequest(INLMSG_AUTOFIGHT_REQUEST).U32(on ? 0 : 1).ToServer(0);
}

void PanelPropertyAssistant::OnFightButton()
{
    SetAutoFight(!m_bFighting);
    m_FightUI.m_pBtnAutoFight->Enable(false);
}

void PanelPropertyAssistant::StartFight()
{
    m_bFighting = true;
    m_bFightOn = true;
    m_FightUI.m_pBtnAutoFight->SetCaption(GetHUDString("IDS_DLG_PROPERTY_ASSISTANT_BTNAUTOFIGHT_CLOSE"));
    m_pBattle->Start();
    AutoRepairWhenDue();
}

void PanelPropertyAssistant::StopFight()
{
    m_bFightOn = false;
    if (m_FightUI.m_pBtnAutoFight)
        m_FightUI.m_pBtnAutoFight->SetCaption(GetHUDString("IDS_DLG_PROPERTY_ASSISTANT_BTNAUTOFIGHT_OPEN"));
    if (m_bFighting)
        m_pBattle->Stop();
    m_bFighting = false;
}

void PanelPropertyAssistant::AutoRepairWhenDue()
{
    if (m_bFighting && m_pBattle->GetSetting().byAutoRepair)
        m_pBattle->AutoRepair();
}

void PanelPropertyAssistant::OnDialogUpdate()
{
    if (m_bFighting)
        m_pBattle->Update();
    // Last: a use may ask (the bind question), and its frames may take this
    // tab away.
    if (m_pRecover->IsOn())
        m_pRecover->Update();
}

void PanelPropertyAssistant::OnEatButton()
{
    m_bEatOn = !m_bEatOn;
    m_RecoverUI.m_pBtnAutoEat->SetCaption(GetHUDString(m_bEatOn ? "IDS_DLG_PROPERTY_ASSISTANT_BTNAUTOEAT_CLOSE"
                                                                : "IDS_DLG_PROPERTY_ASSISTANT_BTNAUTOEAT_OPEN"));
    SaveRecoverSettings();
}

void PanelPropertyAssistant::OnAutoTrumpChanged()
{
    const bool on = AssistChecked(m_FightUI.m_pChkAutoTrump);
    if (on)
        m_FightUI.m_pChkAutoTrumpFirst->SetCheck(1);
    m_FightUI.m_pChkAutoTrumpFirst->Enable(on);
    SaveBattleSettings();
}

void PanelPropertyAssistant::OnRadiusChanged()
{
    if (m_FightUI.m_pEdtAreaRadius->GetValue() > kMaxRadius)
        m_FightUI.m_pEdtAreaRadius->SetValue(kMaxRadius);
    SaveBattleSettings();
}

void PanelPropertyAssistant::SetAssistSpellSlot(CSlotObject* object, int32_t slotIndex)
{
    const int32_t i = slotIndex - kAssistFirstSpellSlot;
    if (i < 0 || i >= int32_t(kSpellSlots) || !m_FightUI.m_pSlotSpell[i])
        return;
    m_FightUI.m_pSlotSpell[i]->SetObject(object);
    SaveBattleSettings();
}

void PanelPropertyAssistant::PutRecoverItem(size_t row, uint32_t templateId, const char* key)
{
    CHUDSlot* slot = m_RecoverUI.m_pSlotArray[row];
    const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    if (!slot || !data)
        return;
    const uint32_t count =
        g_pItemDAO ? g_pItemDAO->CountItemsByTemplate(CItemDAO::kContainerBag, templateId, 0) : 0;
    const ITEM_INSTANCE* item = nullptr;
    if (count > 0 && g_pItemDAO) {
        if (key && *key)
            item = g_pItemDAO->FindItemByGuid(CItemDAO::kContainerBag, key);
        if (!item)
            item = g_pItemDAO->FindItemByTemplate(CItemDAO::kContainerBag, templateId, 0);
    }
    CItemSlotObject* object = item ? CreateItemSlotObject(item, 1) : CreateItemTemplateSlotObject(data);
    if (!object)
        return;
    if (data->nItemType == kAssistTypeDrug)
        object->ShowBindMark(false);
    std::u16string countText;
    if (count > 1)
        for (char c : std::to_string(count))
            countText += char16_t(c);
    object->SetCountText(countText);
    if (count == 0)
        object->AddState(kAssistStateEmpty);
    slot->SetObject(object);
    m_nRecoverTemplate[row] = templateId;
}

void PanelPropertyAssistant::RefreshRecoverSlots()
{
    for (size_t row = 0; row < kRecoverRows; ++row) {
        const uint32_t templateId = m_nRecoverTemplate[row];
        if (!templateId || !m_RecoverUI.m_pSlotArray[row] || !m_RecoverUI.m_pSlotArray[row]->GetObject())
            continue;
        const std::string key = AssistKey(m_pRecover->GetSetting().szItemKey[row], AssistRecoverSetting::kKeySize);
        const ITEM_INSTANCE* keyed =
            !key.empty() && g_pItemDAO ? g_pItemDAO->FindItemByGuid(CItemDAO::kContainerBag, key.c_str()) : nullptr;
        const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
        if (!keyed && data && data->nItemType == kAssistTypeKeyed) {
            // The keyed item is gone: the next one of its kind takes its place.
            const ITEM_INSTANCE* next =
                g_pItemDAO ? g_pItemDAO->FindItemByTemplate(CItemDAO::kContainerBag, templateId, 0) : nullptr;
            PutRecoverItem(row, templateId, next ? next->szGuid : nullptr);
            if (next)
                SaveRecoverSettings();
            continue;
        }
        PutRecoverItem(row, templateId, key.c_str());
    }
}

void PanelPropertyAssistant::ShowRecoverCooldowns()
{
    if (!g_pItemDAO)
        return;
    for (size_t row = 0; row < kRecoverRows; ++row) {
        CSlotObject* object = m_RecoverUI.m_pSlotArray[row] ? m_RecoverUI.m_pSlotArray[row]->GetObject() : nullptr;
        const uint32_t templateId = m_nRecoverTemplate[row];
        CHUDSprite* mark = object ? object->GetMarkSprite() : nullptr;
        if (!mark || !templateId || g_pItemDAO->CountItemsByTemplate(CItemDAO::kContainerBag, templateId, 0) == 0)
            continue;
        float total = 0.0f, elapsed = 0.0f;
        if (!g_pItemDAO->GetItemCooldown(&total, &elapsed, templateId))
            continue;
        mark->SetPlayTime(total);
        mark->SetElapsedOffset(elapsed);
        mark->Restart();
        mark->Show(true);
    }
}

void PanelPropertyAssistant::SetRecoverItem(const ItemBlock* item, int32_t row)
{
    if (!item || row < 0 || row >= int32_t(kRecoverRows))
        return;
    const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    if (!data)
        return;
    if (data->nItemType != kAssistTypeDrug && data->nItemType != kAssistTypeKeyed) {
        CSystemMessage::GetInstance()->ShowById(kAssistOnlyMedicine);
        return;
    }
    const bool fits = row == 0 ? data->iReuseA > 0 : data->iReuseB > 0;
    if (fits)
        PutRecoverItem(size_t(row), item->nTemplateId, item->szGuid);
    SaveRecoverSettings();
}

void PanelPropertyAssistant::OnItemReplaced(void* context, size_t entry, const ItemBlock* item)
{
    auto* self = static_cast<PanelPropertyAssistant*>(context);
    if (!self || !item || entry >= kRecoverRows || !self->m_RecoverUI.m_pSlotArray[entry])
        return;
    self->PutRecoverItem(entry, item->nTemplateId, item->szGuid);
    self->SaveRecoverSettings();
}

void PanelPropertyAssistant::LoadAssistSettings()
{
    if (m_bBattleLoaded)
        return;
    AssistBattleSetting loaded;
    CAssistBattle::LoadSettings(GetCharacterProfile(), loaded);
    if (loaded.nStamp >= m_pBattle->GetSetting().nStamp) {
        WriteBattle(loaded);
        m_pBattle->SetSetting(loaded);
    }
    m_bBattleLoaded = true;
}

void PanelPropertyAssistant::SaveBattleSettings()
{
    m_bBattleChanged = true;
    AssistBattleSetting setting = m_pBattle->GetSetting();
    ReadBattle(setting);
    setting.nStamp = timeGetTime();
    m_pBattle->SetSetting(setting);
    m_pBattle->SaveSettings(GetCharacterProfile());
}

void PanelPropertyAssistant::SaveRecoverSettings()
{
    m_bRecoverChanged = true;
    AssistRecoverSetting setting = m_pRecover->GetSetting();
    ReadRecover(setting);
    setting.nStamp = timeGetTime();
    m_pRecover->SetSetting(setting);
    m_pRecover->SaveSettings(GetCharacterProfile());
}

void PanelPropertyAssistant::ReadBattle(AssistBattleSetting& setting) const
{
    if (!m_FightUI.m_pBtnAuto2)
        return;
    for (size_t i = 0; i < kSpellSlots; ++i) {
        const CSlotObject* object = m_FightUI.m_pSlotSpell[i]->GetObject();
        const auto* skill = object && object->GetKind() == kSlotSkill ? static_cast<const CSkillSlotObject*>(object)
                                                                       : nullptr;
        const SpellTemplate* spell =
            skill && g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(skill->m_SkillId) : nullptr;
        setting.nSpellNode[i] = spell ? spell->iNodeId : -1;
        setting.nFrequency[i] = m_FightUI.m_pEdtFrequency[i]->GetValue();
        setting.byAllAlong[i] = AssistChecked(m_FightUI.m_pRadAllAlong[i]);
    }
    const int32_t radius = m_FightUI.m_pEdtAreaRadius->GetValue();
    setting.nRadius = uint32_t(radius < 0 ? 0 : radius);
    setting.byAutoTrump = AssistChecked(m_FightUI.m_pChkAutoTrump);
    setting.byFirstXpSpell = AssistChecked(m_FightUI.m_pChkAutoTrumpFirst);
    setting.byAutoRepair = AssistChecked(m_FightUI.m_pChkAutoRepair);
    if (g_pDlgPickUpSetting)
        g_pDlgPickUpSetting->ReadSetting(setting);
}

void PanelPropertyAssistant::WriteBattle(const AssistBattleSetting& setting)
{
    if (!m_FightUI.m_pBtnAuto2)
        return;
    for (size_t i = 0; i < kSpellSlots; ++i) {
        m_FightUI.m_pSlotSpell[i]->SetObject(g_pDlgSpell ? g_pDlgSpell->FindSpellSlot(setting.nSpellNode[i])
                                                         : nullptr);
        m_FightUI.m_pEdtFrequency[i]->SetValue(setting.nFrequency[i]);
        m_FightUI.m_pRadAllAlong[i]->SetCheck(setting.byAllAlong[i] != 0);
        m_FightUI.m_pRadFrequency[i]->SetCheck(setting.byAllAlong[i] == 0);
    }
    m_FightUI.m_pEdtAreaRadius->SetValue(int32_t(setting.nRadius));
    m_FightUI.m_pChkAutoTrump->SetCheck(setting.byAutoTrump != 0);
    m_FightUI.m_pChkAutoTrumpFirst->SetCheck(setting.byFirstXpSpell != 0);
    m_FightUI.m_pChkAutoTrumpFirst->Enable(setting.byAutoTrump != 0);
    m_FightUI.m_pChkAutoRepair->SetCheck(setting.byAutoRepair != 0);
    if (g_pDlgPickUpSetting)
        g_pDlgPickUpSetting->WriteSetting(setting);
}

void PanelPropertyAssistant::ReadRecover(AssistRecoverSetting& setting) const
{
    if (!m_RecoverUI.m_pBtnAutoEat)
        return;
    setting.byUse = m_bEatOn;
    for (size_t i = 0; i < kRecoverRows; ++i) {
        setting.byPercent[i] = !AssistChecked(m_RecoverUI.m_pRadPoint[i]);
        setting.nPoint[i] = m_RecoverUI.m_pEdtPoint[i]->GetValue();
        setting.nPercent[i] = m_RecoverUI.m_pEdtPercent[i]->GetValue();
        setting.nItem[i] = m_nRecoverTemplate[i];
        const CSlotObject* object = m_RecoverUI.m_pSlotArray[i]->GetObject();
        const auto* shown = object && object->GetKind() == kSlotItem ? static_cast<const CItemSlotObject*>(object)
                                                                      : nullptr;
        const ITEM_INSTANCE* item = shown && shown->GetSubKind() == 1 ? shown->GetItem() : nullptr;
        const ItemTemplate* data =
            item && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
        if (data && data->nItemType == kAssistTypeKeyed &&
            strnlen(item->szGuid, sizeof(item->szGuid)) == AssistRecoverSetting::kKeyLength) {
            std::memset(setting.szItemKey[i], 0, AssistRecoverSetting::kKeySize);
            std::memcpy(setting.szItemKey[i], item->szGuid, AssistRecoverSetting::kKeyLength);
        }
    }
}

void PanelPropertyAssistant::WriteRecover(const AssistRecoverSetting& setting)
{
    if (!m_RecoverUI.m_pBtnAutoEat)
        return;
    m_bEatOn = setting.byUse != 0;
    m_RecoverUI.m_pBtnAutoEat->SetCaption(GetHUDString(m_bEatOn ? "IDS_DLG_PROPERTY_ASSISTANT_BTNAUTOEAT_CLOSE"
                                                                : "IDS_DLG_PROPERTY_ASSISTANT_BTNAUTOEAT_OPEN"));
    for (size_t i = 0; i < kRecoverRows; ++i) {
        m_RecoverUI.m_pRadPoint[i]->SetCheck(setting.byPercent[i] == 0);
        m_RecoverUI.m_pRadPercent[i]->SetCheck(setting.byPercent[i] != 0);
        m_RecoverUI.m_pEdtPoint[i]->SetValue(setting.nPoint[i]);
        m_RecoverUI.m_pEdtPercent[i]->SetValue(setting.nPercent[i]);
        m_RecoverUI.m_pSlotArray[i]->SetObject(nullptr);
        m_nRecoverTemplate[i] = 0;
        const std::string key = AssistKey(setting.szItemKey[i], AssistRecoverSetting::kKeySize);
        PutRecoverItem(i, setting.nItem[i], key.c_str());
    }
}

void PanelPropertyAssistant::ApplyPreset(int preset)
{
    const CHAR_DATA* data = AssistCharData();
    if (!data || preset < 0 || preset > 1)
        return;
    const uint32_t profession = data->nRace;
    const int variant = profession >= 1 && profession <= 3 ? 0 : 1;
    for (size_t i = 0; i < kSpellSlots; ++i) {
        const AssistPresetRow& row = kAssistPresets[preset][variant][i];
        m_FightUI.m_pSlotSpell[i]->SetObject(nullptr);
        SaveBattleSettings();
        CSlotObject* object = nullptr;
        for (int32_t node : row.nNodes)
            if (node != -1 && g_pSpellSpec && g_pSpellSpec->FindSpellByNode(uint32_t(node)) && g_pDlgSpell &&
                (object = g_pDlgSpell->FindSpellSlot(node)))
                break;
        if (!object)
            for (int32_t node : row.nNodes)
                if (node != -1) {
                    object = g_pDlgSpell ? g_pDlgSpell->FindSpellSlot(node) : nullptr;
                    break;
                }
        m_FightUI.m_pSlotSpell[i]->SetObject(object);
        SaveBattleSettings();
        const bool allAlong = row.nInterval == -1;
        m_FightUI.m_pRadAllAlong[i]->SetCheck(allAlong);
        m_FightUI.m_pRadFrequency[i]->SetCheck(!allAlong);
        if (!allAlong)
            m_FightUI.m_pEdtFrequency[i]->SetValue(row.nInterval);
    }
    m_FightUI.m_pEdtAreaRadius->SetValue(int32_t(AssistBattleSetting::kDefaultRadius));
    m_FightUI.m_pChkAutoTrump->SetCheck(1);
    m_FightUI.m_pChkAutoTrumpFirst->SetCheck(1);
    m_FightUI.m_pChkAutoTrumpFirst->Enable(true);
    m_FightUI.m_pChkAutoRepair->SetCheck(1);
    SaveBattleSettings();
}
