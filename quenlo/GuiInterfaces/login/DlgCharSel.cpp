/*
 * Keeps the character list in step with server events and turns the player's choices into
 * requests. FillSlots copies the character list into the slots and stores each id as its radio's
 * window data, where 0 marks an empty slot; SelectChar finds a character by that id, tells the
 * server and remembers it for EnterWorld and the delete button. The list event therefore fills
 * first, selects next and shows last. A repeating timer counts down pending restores while the
 * window is shown. Failure events show a notice and, for most reasons, enable the controls again.
 */
#include "DlgCharSel.h"

#include <algorithm>
#include <cwctype>

#include "CharListInfoSpec.h"
#include "CharSelRecords.h"
#include "CharacterProfile.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgCharCreate.h"
#include "DlgCharRotate.h"
#include "DlgCharSelExit.h"
#include "DlgServerList.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDInputBox.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "LoginProfiles.h"
#include "LoginScreenFunctions.h"
#include "IntroAndThreadDlg.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "SystemOptionPages.h"
#include "TKyvMessageBox.h"
#include "UserProfile.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

DlgCharSel* g_pDlgCharSel = nullptr;

constexpr int32_t kEventClicked = 107;
constexpr int32_t kEventRadioActivated = 108;
constexpr int32_t kEventRadioChecked = 109;
constexpr uint32_t kCountdownIntervalMs = 1000;
constexpr int32_t kColorRestore = 10112;
constexpr int32_t kColorDefault = 10000;

// The constructor and destructor both walk this list, so registration and removal stay paired. An
// event added here also needs a case in OnCharEvent, whose default returns 0.
const uint32_t kCharEvents[] = {
    INLMSG_S2C_PLAYER_LOGIN,   INLMSG_S2C_PLAYER_LOGOUT,   INLMSG_CHAR_PICKINFOLIST,   INLMSG_CHARCREATE_SUCCESS,
    INLMSG_WORLD_ENTER_CONFIRM, INLMSG_CHARDELETE_REJECTED, INLMSG_CHARDELETE_APPROVED,
};
const uint32_t kWorldEnterRejections[] = {
    INLMSG_WORLD_ENTER_REJECTED,
    INLMSG_WORLD_ENTER_REJECTED_CHAR_NOTEXISTS,
    INLMSG_WORLD_ENTER_REJECTED_CHAR_LOGGEDIN,
    INLMSG_WORLD_ENTER_REJECTED_CHAR_NOMAP,
};

// The reason is the index into the table: 0 to 6 have a text, and 7 or more gives null. The caller
// passes ~0u when there is no reader, which also ends in null and so in a box without text.
const char* DeleteRejectionKey(uint32_t reason)
{
    static const char* const kKeys[] = {
        "IDS_DLG_CHARCREATE_CDE_NO_WRONG",     "IDS_DLG_CHARCREATE_CDE_INVALID_CHAR",
        "IDS_DLG_CHARCREATE_CDE_TOKEN_WRONG",  "IDS_DLG_CHARCREATE_CDE_DB_ERROR",
        "IDS_DLG_CHARCREATE_CDE_IS_PRESIDENT", "IDS_DLG_CHARCREATE_CDE_ODUNA_DELETEERR",
        "IDS_DLG_CHARCREATE_CDE_NETWORK_ERROR",
    };
    return reason < std::size(kKeys) ? kKeys[reason] : nullptr;
}

std::u16string Utf8ToWide(const std::string& text)
{
    std::u16string wide;
    MultiByteToWide(text.c_str(), wide, true);
    return wide;
}

// Works on one UTF-16 unit at a time, so a character stored as a surrogate pair is not converted
// as a whole.
std::u16string UpperCase(std::u16string text)
{
    for (char16_t& c : text)
        c = char16_t(std::towupper(wint_t(c)));
    return text;
}

void ShowOkBox(const std::u16string& text, const std::u16string& title = u"")
{
    CHUDMessageBox::Show(text, title, kHUDMessageBoxOK);
}

} // namespace

// Server events are registered here, before OnInitDialog has bound any control, so an event can
// arrive while the control pointers are still null. FillSlots and SelectChar check for that
// themselves.
DlgCharSel::DlgCharSel(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgCharSel, this);
    m_pTimer = new CTimer(NewTimerCallback(this, &DlgCharSel::OnCountdownTick), kCountdownIntervalMs);
    // The countdown needs a tick every 1000 ms, not a single one; OnShow starts it and OnHide
    // stops it.
    m_pTimer->SetOneShot(false);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pTimer);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kCharEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgCharSel::OnCharEvent));
    events->Register(INLMSG_CHAR_CHOOSE_FAILED, NewDatalayerCallback(this, &DlgCharSel::OnPickFailed));
    for (uint32_t eventId : kWorldEnterRejections)
        events->Register(eventId, NewDatalayerCallback(this, &DlgCharSel::OnWorldEnterRejected));
}

DlgCharSel::~DlgCharSel()
{
    // The timer leaves the list before it is deleted, or the list would keep a dangling pointer.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pTimer);
    delete m_pTimer;
    // Every registration of the constructor is undone here, since the callbacks hold this window.
    // A null Datalayer is accepted and means there is nothing to undo.
    if (Datalayer* events = Datalayer::FindInstance()) {
        for (uint32_t eventId : kCharEvents)
            events->Unregister(eventId, this);
        events->Unregister(INLMSG_CHAR_CHOOSE_FAILED, this);
        for (uint32_t eventId : kWorldEnterRejections)
            events->Unregister(eventId, this);
    }
    if (g_pDlgCharSel == this)
        g_pDlgCharSel = nullptr;
}

DlgCharSel* DlgCharSel::Instance()
{
    return g_pDlgCharSel;
}

int DlgCharSel::OnInitDialog()
{
    // Slot n takes the controls whose ids are the base ids plus n: slot 2 has name label 30010 and
    // radio 30035. The first control that is missing or of the wrong type ends the setup with 0.
    for (int32_t n = 0; n < kSlotCount; ++n) {
        m_pLblCharName[n] = dynamic_cast<CHUDLabel*>(GetChildByID(kNameLabelId + n));
        if (!m_pLblCharName[n]) {
            LogLoadControlFailed("m_ui.m_pLblCharName[nIdx]", "DlgCharSel", __LINE__);
            return 0;
        }
        m_pLblLevel[n] = dynamic_cast<CHUDLabel*>(GetChildByID(kLevelLabelId + n));
        if (!m_pLblLevel[n]) {
            LogLoadControlFailed("m_ui.m_pLblLevel[nIdx]", "DlgCharSel", __LINE__);
            return 0;
        }
        m_pPicProfession[n] = GetChildByID(kProfessionPictureId + n);
        if (!m_pPicProfession[n]) {
            LogLoadControlFailed("m_ui.m_pPicProfession[nIdx]", "DlgCharSel", __LINE__);
            return 0;
        }
        m_pLblLastPos[n] = dynamic_cast<CHUDLabel*>(GetChildByID(kLastPositionLabelId + n));
        if (!m_pLblLastPos[n]) {
            LogLoadControlFailed("m_ui.m_pLblLastPos[nIdx]", "DlgCharSel", __LINE__);
            return 0;
        }
        m_pRadChars[n] = dynamic_cast<CHUDRadioButton*>(GetChildByID(kRadioId + n));
        if (!m_pRadChars[n]) {
            LogLoadControlFailed("m_ui.m_pRadChars[nIdx]", "DlgCharSel", __LINE__);
            return 0;
        }
        m_pRadChars[n]->SetSprite("hud\\Sprite\\CharCreate\\CreateNewChar.spr");
        m_pRadChars[n]->ShowSprite(true);
        // The slot number is captured by value, so each handler keeps its own n after the loop has
        // moved on.
        m_pRadChars[n]->AddEventHandler(this, kEventRadioChecked,
                                        [this, n](CHUDMessage*) { OnRadioEvent(n, kEventRadioChecked); });
        m_pRadChars[n]->AddEventHandler(this, kEventRadioActivated,
                                        [this, n](CHUDMessage*) { OnRadioEvent(n, kEventRadioActivated); });
    }
    m_pBtnCreateChar = dynamic_cast<CHUDButton*>(GetChildByName("DlgChar_Sel_BtnCreateChar"));
    if (!m_pBtnCreateChar) {
        LogLoadControlFailed("m_ui.m_pBtnCreateChar", "DlgCharSel", __LINE__);
        return 0;
    }
    m_pBtnCreateChar->SetSprite("hud\\Sprite\\CharCreate\\BtnCreateChar.spr");
    m_pBtnCreateChar->AddEventHandler(this, kEventClicked, [this](CHUDMessage*) { ShowCreateWindow(); });
    // Bound last of all controls, so a delete button that is not null proves that the others were
    // found too. SelectChar relies on this.
    m_pBtnDeleteChar = dynamic_cast<CHUDButton*>(GetChildByName("DlgChar_Sel_BtnDeleteChar"));
    if (!m_pBtnDeleteChar) {
        LogLoadControlFailed("m_ui.m_pBtnDeleteChar", "DlgCharSel", __LINE__);
        return 0;
    }
    m_pBtnDeleteChar->AddEventHandler(this, kEventClicked, [this](CHUDMessage*) { OnDeleteClicked(); });
    return 1;
}

void DlgCharSel::OnKeyDown(CHUDKeyMessage* message)
{
    CHUDDialog::OnKeyDown(message);
    // Key 13 acts as a click on the enter-world button, so it goes through the same line and
    // restore checks. A disabled button ignores it.
    if (message->m_Key != 13)
        return;
    DlgCharRotate* rotate = DlgCharRotate::Instance();
    CHUDButton* enter = rotate ? rotate->GetEnterWorldButton() : nullptr;
    if (enter && enter->IsEnable())
        enter->Click();
}

void DlgCharSel::OnShow()
{
    CHUDDialog::OnShow();
    // With no character list or an empty one there is no model to show.
    if (!g_pCharListInfoSpec || g_pCharListInfoSpec->GetCharCount() == 0)
        ShowPlayer(0);
    m_pTimer->Start(true);
}

void DlgCharSel::OnHide()
{
    CHUDDialog::OnHide();
    // Hiding drops the countdowns, so no restore is sent from a hidden window; FillSlots builds
    // them again from the records.
    m_Countdowns.clear();
    m_pTimer->Stop();
}

void DlgCharSel::FillSlots()
{
    // Cleared before the early return and before the refill, because FillLastPosition appends:
    // without this a character would be counted down twice.
    m_Countdowns.clear();
    // The create button is bound after all slot controls, so null here means that the slots cannot
    // be used yet.
    if (!m_pBtnCreateChar)
        return;
    // Clipped to the slots there are: a list of 8 characters shows the first 5, and no list at all
    // counts as 0.
    const uint32_t count = g_pCharListInfoSpec ? std::min<uint32_t>(g_pCharListInfoSpec->GetCharCount(), kSlotCount)
                                               : 0;
    // Every slot is first put back to empty, so a character that is gone from the list leaves no
    // id, check mark, tip or label behind.
    for (int32_t n = 0; n < kSlotCount; ++n) {
        m_pRadChars[n]->Show(true);
        m_pRadChars[n]->SetWindowData(0);
        m_pRadChars[n]->SetCheck(0);
        m_pRadChars[n]->SetTips(nullptr, false);
        m_pRadChars[n]->ShowSprite(true);
        m_pLblCharName[n]->Show(false);
        m_pLblLevel[n]->Show(false);
        m_pPicProfession[n]->Show(false);
        m_pLblLastPos[n]->Show(false);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const CHAR_DATA* record = g_pCharListInfoSpec->GetChar(i);
        // A missing record leaves its slot empty, with window data 0; later characters keep their
        // own slot numbers.
        if (!record)
            continue;
        const int32_t n = int32_t(i);
        m_pRadChars[n]->ShowSprite(false);
        m_pLblCharName[n]->Show(true);
        m_pLblLevel[n]->Show(true);
        m_pPicProfession[n]->Show(true);
        m_pLblLastPos[n]->Show(true);
        m_pRadChars[n]->SetWindowData(record->GetCharId());
        const std::u16string name = Utf8ToWide(GetCharName(*record));
        m_pLblCharName[n]->SetCaption(name);
        std::u16string level;
        FormatW(level, GetHUDString("IDS_DLG_CHARSEL_LEVEL").c_str(), GetCharLevel(*record));
        m_pLblLevel[n]->SetCaption(level);
        const int32_t profession = int32_t(GetCharProfession(*record));
        std::string pictureKey;
        FormatA(pictureKey, "ID_PROFESSION_PICTURE_ID_%d", profession);
        // Profession 3 looks up ID_PROFESSION_PICTURE_ID_3. An id of 0 or less leaves the
        // picture's background as it is.
        const int32_t picture = GetResID(pictureKey.c_str());
        if (picture > 0)
            m_pPicProfession[n]->SetBGStyle(GetHUDRes()->GetBGStyle(picture));
        const std::u16string professionName = GetProfessionName(profession);
        FillLastPosition(n, *record);
        const MapData* map =
            g_pDataTemplate ? g_pDataTemplate->GetMapData(GetLastPositionMapKey(GetCharLastMap(*record))) : nullptr;
        std::u16string tips;
        // The order of name, profession, level and map name must match the placeholders of the
        // localized text. An unknown map gives an empty name.
        FormatW(tips, GetHUDString("IDS_DLG_CHARSEL_RAD_TIPS_0").c_str(), name, professionName,
                GetCharLevel(*record), Utf8ToWide(map ? map->szName : ""));
        m_pRadChars[n]->SetTipsText(tips, false);
    }
    // Five characters fill the slots and disable creation. The button's sprite appears only while
    // the account has no character.
    m_pBtnCreateChar->Enable(count <= 4);
    m_pBtnCreateChar->ShowSprite(count == 0);
}

void DlgCharSel::FillLastPosition(int32_t slot, const CHAR_DATA& record)
{
    CHUDLabel* label = m_pLblLastPos[slot];
    std::u16string text;
    // A deadline of 0 means no restore is pending, and the label shows the last map instead.
    if (const uint32_t deadline = GetRestoreDeadline(record)) {
        const uint64_t now = g_pSystemInfoSpec ? g_pSystemInfoSpec->GetServerTime() / 1000 : 0;
        // Subtracted as signed 64-bit seconds, so a deadline already past gives a negative number
        // and does not wrap: deadline 1000 at time 1060 gives -60.
        const int32_t remaining = int32_t(int64_t(deadline) - int64_t(now));
        m_Countdowns.push_back({record.GetCharId(), remaining});
        // Shown as hours and minutes with the seconds cut off: 5459 seconds give 1 and 30.
        FormatW(text, GetHUDString("IDS_DLG_CHAR_SEL_HM_FMT").c_str(), remaining / 3600, remaining % 3600 / 60);
        text += GetHUDString("IDS_DLGITEMPASSWORD_RESTORE_TIME");
        label->SetColorStyle(GetHUDRes()->GetColorStyle(kColorRestore));
    } else {
        const MapData* map =
            g_pDataTemplate ? g_pDataTemplate->GetMapData(GetLastPositionMapKey(GetCharLastMap(record))) : nullptr;
        text = GetHUDString("IDS_DLG_CHARSEL_LASTLEAVEPOINT") + Utf8ToWide(map ? map->szName : "");
        label->SetColorStyle(GetHUDRes()->GetColorStyle(kColorDefault));
    }
    label->SetCaption(text);
}

void DlgCharSel::SelectChar(uint32_t charId, int32_t notify)
{
    // Without characters or bound controls nothing is sent and the earlier choice stays.
    if (!g_pCharListInfoSpec || g_pCharListInfoSpec->GetCharCount() == 0 || !m_pBtnDeleteChar)
        return;
    int32_t slot = -1;
    // Id 0 must skip the search, because every empty slot holds 0 and would match. It falls
    // through to the first character, as does an id that has left the list.
    for (int32_t n = 0; n < kSlotCount && charId != 0; ++n)
        if (m_pRadChars[n]->GetWindowData() == charId) {
            slot = n;
            break;
        }
    if (slot < 0) {
        const CHAR_DATA* first = g_pCharListInfoSpec->GetChar(0);
        charId = first ? first->GetCharId() : 0;
        slot = 0;
    }
    const CHAR_DATA* record = g_pCharListInfoSpec->FindChar(charId);
    if (record) {
        DlgCharRotate* rotate = DlgCharRotate::Instance();
        // Without the model bar the choice is given up here, before the request is sent or the
        // selected id changes.
        if (!rotate) {
            ShowPlayer(0);
            return;
        }
        rotate->ResetRotation();
    }
    ShowPlayer(1);
    // The notify flag travels as a single bit, so any value other than 0 is sent as 1.
    CShellRequest(INLMSG_CHARSELECT_OK).U32(charId).Bits(notify ? 1 : 0, 1).ToServer(0);
    m_nSelectedChar = charId;
    m_pRadChars[slot]->SetCheck(1);
    m_pBtnDeleteChar->Enable(true);
    m_pBtnDeleteChar->Show(true);
    // Decides what the delete button does next: OnDeleteClicked reads this flag, and the caption
    // below is set to agree with it.
    m_bRestoreMode = record && GetRestoreDeadline(*record) != 0;
    if (m_bRestoreMode) {
        m_pBtnDeleteChar->SetCaption(GetHUDString("IDS_DLGITEMPASSWORD_RESTORE_CAPTION"));
    } else {
        m_pBtnDeleteChar->SetCaption(GetHUDString("IDS_DLG_CHARSEL_DELETECHAR"));
    }
    if (DlgCharRotate* rotate = DlgCharRotate::Instance())
        if (CHUDButton* enter = rotate->GetEnterWorldButton())
            enter->Enable(true);
}

int32_t DlgCharSel::EnterWorld()
{
    // Id 0 means that no character has been chosen yet.
    if (!m_nSelectedChar)
        return 0;
    IntroAndThreadDlg* lines = IntroAndThreadDlg::Instance();
    RequestPickChar(lines ? lines->GetSelectedLine() : 0, m_nSelectedChar);
    return 1;
}

void DlgCharSel::OnRadioEvent(int32_t slot, int32_t eventId)
{
    // Activating a slot clicks the enter-world button and does not select anything; choosing the
    // character is left to the checked event.
    if (eventId == kEventRadioActivated) {
        DlgCharRotate* rotate = DlgCharRotate::Instance();
        if (CHUDButton* enter = rotate ? rotate->GetEnterWorldButton() : nullptr)
            enter->Click();
        return;
    }
    const uint32_t charId = m_pRadChars[slot]->GetWindowData();
    // A filled slot selects its character. An empty one works as a second create button, but only
    // while the real one is enabled.
    if (charId != 0)
        SelectChar(charId, 1);
    else if (m_pBtnCreateChar && m_pBtnCreateChar->IsEnable())
        ShowCreateWindow();
}

void DlgCharSel::ShowCreateWindow()
{
    if (DlgCharCreate* create = DlgCharCreate::Instance())
        create->Show(true);
}

void DlgCharSel::OnDeleteClicked()
{
    if (m_bRestoreMode)
        SendRestore(m_nSelectedChar);
    else
        DeleteChar();
}

void DlgCharSel::SendRestore(uint32_t charId)
{
    // Restoring shares its message id with deletion. Both the button in restore mode and a
    // countdown that reaches 0 end here.
    CShellRequest(INLMSG_CHARCREATE_DELETE).U32(charId).TextHandle("").ToServer(0);
}

void DlgCharSel::DeleteChar()
{
    // The character is the one selected when the player asked: the boxes run
    // server messages, and the selection may change meanwhile (a delete
    // approved for another character refills the slots).
    const uint32_t charId = m_nSelectedChar;
    if (!charId)
        return;
    const std::u16string yes = GetHUDString("IDS_DLG_CHARSEL_YES");
    std::u16string typed;
    CHUDBoxOwner owner(this);
    const int32_t answer = CHUDInputBox::Show(typed, GetHUDString("IDS_DLG_CHARSEL_ENTERPASSWORD"),
                                              GetHUDString("IDS_DLG_CHARSEL_DELETECHAR"),
                                              kHUDInputBoxOK | kHUDInputBoxCancel, u"", int32_t(yes.size()));
    // Shown() comes first because the window may have been hidden while the box ran; cancel and an
    // empty answer also end the deletion without a message.
    if (!owner.Shown() || answer != kHUDInputBoxOK || typed.empty())
        return;
    // Only the typed text is converted, so the localized word must itself be in upper case. If it
    // is "YES", then "yes" and "Yes" are accepted too.
    typed = UpperCase(typed);
    if (typed != yes) {
        ShowOkBox(GetHUDString("IDS_DLG_CHARSEL_DELETE_ERROR"));
        return;
    }
    // Looked up only now, since the slots may have been refilled while the input box was open. A
    // character that is gone ends the deletion.
    const int32_t slot = FindCharSlot(charId);
    if (slot < 0)
        return;
    std::u16string confirm;
    FormatW(confirm, GetHUDString("IDS_DLG_CHARSEL_DELETE_CONFIRM").c_str(), m_pLblCharName[slot]->GetCaption());
    // The order of the tests matters: the box runs first, then the window must still be shown, and
    // only then are the slots searched again for the character.
    if (CHUDMessageBox::Show(confirm, GetHUDString("IDS_DLG_CHARSEL_DELETE_CAPTION"),
                             kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK ||
        !owner.Shown() || FindCharSlot(charId) < 0)
        return;
    std::string text;
    WideToMultiByte(typed.c_str(), text, true);
    CShellRequest(INLMSG_CHARCREATE_DELETE).U32(charId).TextHandle(text.c_str()).ToServer(0);
}

// Gives the last match, so id 0 would find an empty slot; DeleteChar turns 0 away before it calls
// this.
int32_t DlgCharSel::FindCharSlot(uint32_t charId) const
{
    int32_t slot = -1;
    for (int32_t n = 0; n < kSlotCount; ++n)
        if (m_pRadChars[n]->GetWindowData() == charId)
            slot = n;
    return slot;
}

void DlgCharSel::OnCountdownTick(CTimer*)
{
    // A restore may fill the slots again (and so the list) from the server's
    // answer, never from here: walk a copy of the ids that reach 0.
    std::vector<uint32_t> due;
    for (RestoreCountdown& entry : m_Countdowns) {
        // Entries at 0 or below are left alone, so a countdown sends its restore once, on the step
        // from 1 to 0.
        if (entry.nRemaining <= 0)
            continue;
        if (--entry.nRemaining == 0)
            due.push_back(entry.nCharId);
    }
    for (uint32_t charId : due)
        SendRestore(charId);
}

// Shared by the failure handlers to make the list, the enter-world button and the exit bar usable
// again; a bar that does not exist is skipped.
void DlgCharSel::EnableAfterFailure()
{
    Enable(true);
    if (DlgCharRotate* rotate = DlgCharRotate::Instance())
        if (CHUDButton* enter = rotate->GetEnterWorldButton())
            enter->Enable(true);
    if (DlgCharSelExit* exitBar = DlgCharSelExit::Instance())
        exitBar->Enable(true);
}

uint32_t DlgCharSel::OnCharEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN: {
        const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
        if (!player)
            return 1;
        // Saved so that the next character list can start with this character;
        // INLMSG_CHAR_PICKINFOLIST reads it back.
        g_ProfileAccount.SetSetting("LastPlayer", int(player->GetCharId()));
        g_ProfileAccount.Save();
        ServerInfo chosen;
        DlgServerList* list = DlgServerList::GetInstance();
        // Server 0 stands in when there is no server list or nothing is selected in it.
        const uint32_t server = list && list->GetSelectedServer(chosen) ? uint32_t(chosen.id) : 0;
        // The profile is loaded before the option pages are reloaded, and the notice to the rest
        // of the client goes out after both.
        LoadCharacterProfile(server, player->GetCharId());
        ReloadGamePages();
        CShellNotify(INLMSG_CHAR_PICKAPPROVED)
            .U32(server)
            .U32(GetCharProfession(*player))
            .U32(GetCharLevel(*player))
            .ToSelf(1);
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGOUT:
        FillSlots();
        return 1;
    case INLMSG_CHAR_PICKINFOLIST: {
        FillSlots();
        int last = 0;
        // With no saved character the id is 0, which SelectChar turns into the first one.
        if (!g_ProfileAccount.GetSetting("LastPlayer", last))
            last = 0;
        SelectChar(uint32_t(last), 1);
        Show(true);
        return 1;
    }
    case INLMSG_CHARCREATE_SUCCESS: {
        const uint32_t charId = reader ? reader->ReadBits(32) : 0;
        FillSlots();
        // The slots must be filled first so that the new id can be found. SelectChar then stores
        // it, and EnterWorld sends that stored id, taking the new character straight into the
        // world.
        SelectChar(charId, 0);
        EnterWorld();
        return 1;
    }
    case INLMSG_WORLD_ENTER_CONFIRM:
        CShellRequest(INLMSG_CONNECT2CHAT_SVR_ON_WORLD_ENTER).ToServer(0);
        return 1;
    case INLMSG_CHARDELETE_REJECTED: {
        const uint32_t reason = reader ? reader->ReadBits(32) : ~0u;
        const char* key = DeleteRejectionKey(reason);
        CHUDBoxOwner owner(this);
        ShowOkBox(key ? GetHUDString(key) : std::u16string());
        // The way back to the login (a kick, a lost connection) may have
        // come meanwhile: nothing is chosen on a screen the player left.
        if (owner.Shown())
            SelectChar(m_nSelectedChar, 1);
        return 1;
    }
    case INLMSG_CHARDELETE_APPROVED:
        FillSlots();
        // The deleted character may have been the chosen one, so the choice moves to the first
        // that remains. With none left, only the model display is updated.
        if (g_pCharListInfoSpec && g_pCharListInfoSpec->GetCharCount() > 0) {
            const CHAR_DATA* first = g_pCharListInfoSpec->GetChar(0);
            SelectChar(first ? first->GetCharId() : 0, 1);
        } else {
            ShowPlayer(0);
        }
        return 1;
    default:
        return 0;
    }
}

uint32_t DlgCharSel::OnPickFailed(uint32_t, IMessageReader* reader)
{
    // No reader gives reason 0, which ends in the general failure text.
    const uint32_t reason = reader ? reader->ReadBits(32) : 0;
    switch (reason) {
    case 4:
    case 5:
        // For a closed or full line the list is shown again, and the handler returns without
        // EnableAfterFailure.
        Show(true);
        ShowNoticeBox(reason == 4 ? "IDS_DLG_CHARSEL_PICK_CHAR_FAIL_LINECLOSE"
                                  : "IDS_DLG_CHARSEL_PICK_CHAR_FAIL_LINEFULL");
        return 1;
    case 6:
        // The verification window opens on its own event.
        return 1;
    case 2:
        ShowNoticeBox("IDS_DLG_CHARSEL_CPR_NO_SUCH_REGION");
        break;
    case 3:
        ShowNoticeBox("IDS_DLG_CHARSEL_CPR_CHAR_INVALID");
        break;
    default:
        ShowNoticeBox("IDS_DLG_CHARSEL_FAILED");
        break;
    }
    EnableAfterFailure();
    return 1;
}

uint32_t DlgCharSel::OnWorldEnterRejected(uint32_t eventId, IMessageReader*)
{
    // The event id alone picks the text. An id outside the four cases returns 0 before any notice
    // is shown or control enabled.
    const char* key = nullptr;
    switch (eventId) {
    case INLMSG_WORLD_ENTER_REJECTED:
        key = "IDS_DLG_CHARSEL_WORLD_ENTER_REJECT";
        break;
    case INLMSG_WORLD_ENTER_REJECTED_CHAR_NOTEXISTS:
        key = "IDS_DLG_CHARSEL_WORLD_ENTER_CHAR_NOTEXISTS";
        break;
    case INLMSG_WORLD_ENTER_REJECTED_CHAR_LOGGEDIN:
        key = "IDS_DLG_CHARSEL_WORLD_ENTER_CHAR_LOGGEDIN";
        break;
    case INLMSG_WORLD_ENTER_REJECTED_CHAR_NOMAP:
        key = "IDS_DLG_CHARSEL_WORLD_ENTER_CHAR_NOMAP";
        break;
    default:
        return 0;
    }
    ShowNoticeBox(key);
    EnableAfterFailure();
    return 1;
}
