/*
 * Takes the player's chat line from typing to sending. The shared state is m_ChannelIndex, a row
 * of kChatChannelTable: menu, shortcut panel, Tab and typed commands all end in
 * SelectChannelByIndex, which sets it along with the caption and text colour. Edits pass through
 * OnTextChanged, which swaps face commands for faces and carries out channel commands. Enter opens
 * a collapsed window or calls Send, which raises the message as an event and returns a code that
 * tells OnEnter what to do with the window.
 */
#include "DlgChatInput.h"

#include <algorithm>
#include <cstring>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ChatMgr.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgChatFace.h"
#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDListItem.h"
#include "HUDEditBox.h"
#include "HUDFactoryMgr.h"
#include "HUDInput.h"
#include "HUDItem.h"
#include "HUDLibrary.h"
#include "DialogFactory.h"
#include "DlgSystemPrompt.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDRichEditBox.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "RichLabelElements.h"
#include "ServerObjectMgr.h"
#include "SlotObject.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyShift = 16;
constexpr int32_t kKeyControl = 17;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kEventPress = 7;
constexpr int32_t kEventClick = 107;
constexpr int32_t kEventEditEnter = 101;
constexpr int32_t kEventComboChoose = 117;
constexpr int32_t kEventCharFilter = 114;
constexpr int32_t kEventChanged = 115;
constexpr int32_t kEventMenuChoice = 116;
constexpr int32_t kEventChatSend = 1001;
constexpr int32_t kEventGMCommand = 1002;

const struct {
    const char* name;
    uint32_t flag;
} kShortCutButtons[] = {
    {"DlgChat_ChannelShortCut_BtnChannelNormal", kChatNormal},
    {"DlgChat_ChannelShortCut_BtnChannelFamily", kChatClan},
    {"DlgChat_ChannelShortCut_BtnChannelGang", kChatGang},
    {"DlgChat_ChannelShortCut_BtnChannelAll", kChatAll},
    {"DlgChat_ChannelShortCut_BtnChannelTeam", kChatTeam},
};

// Without player data the level is 0, and NewbieAllowed judges it like a real level 0.
int32_t PlayerLevel()
{
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    return player ? int32_t(player->nLevel) : 0;
}

// The table row of a channel flag; -1 when it is no sendable channel.
int32_t RowOfFlag(uint32_t flag)
{
    for (int32_t i = 0; i < DlgChatInput::kChannelCount; ++i)
        if (kChatChannelTable[i].nFlag == flag)
            return i;
    return -1;
}

void ShowPrompt(const char* key)
{
    if (!g_pDlgSystemPrompt)
        return;
    std::string text;
    WideToMultiByte(GetHUDString(key).c_str(), text, true);
    g_pDlgSystemPrompt->AddText(text.c_str(), int32_t(DlgChatInput::kPromptWhite));
}

std::u16string Utf8ToWide(const char* text)
{
    std::u16string wide;
    MultiByteToWide(text ? text : "", wide, true);
    return wide;
}

// A fixed-size text field of a record, never read past its end.
template <size_t N>
std::u16string FieldToWide(const char (&field)[N])
{
    return Utf8ToWide(std::string(field, strnlen(field, N)).c_str());
}

// Deletes 'count' elements in front of the element index 'end'.
void DeleteBefore(CHUDRichEditBox* box, int32_t end, size_t count)
{
    box->SetCaretIndex(end);
    for (size_t i = 0; i < count; ++i)
        box->DeleteBack();
}

} // namespace

// Changes ASCII letters only and keeps the length, so an index found in the result also fits the
// original text.
std::u16string LowerChatText(const std::u16string& text)
{
    std::u16string lower = text;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return lower;
}

uint32_t GetChatInputChannelColor(uint32_t channel)
{
    const ChannelTemplate* row = g_pDataTemplate ? g_pDataTemplate->GetChannelTemplate(channel) : nullptr;
    if (!row)
        return 0xFFFFFFFFu;
    const HUDColorStyle* style = GetHUDRes() ? GetHUDRes()->GetColorStyle(int32_t(row->nColorStyleId)) : nullptr;
    return style ? style->colors[0][0] : 0xFFFFFFFFu;
}

// Anything that is not a string, such as a face, becomes one line break. This keeps positions in
// step with the box's elements and stops a command from matching across a face: "a", a face and
// "b" give three characters with a break in the middle.
std::u16string GetPlainText(const CHUDRichEditBox* box)
{
    std::u16string text;
    if (!box)
        return text;
    for (CHUDRichLabelElement* element : box->GetElements())
        if (element->GetKind() == kRichString)
            text += element->GetText();
        else
            text += u'\n';
    return text;
}

// Expects lowerText to be the box's own plain text in lower case, since positions in it are used
// on the box. Goes through the face list once and replaces the first match of each face; a second
// copy of the same command is left for a later call. For "hi :)" and the command ":)" the match is
// at 3, so the two elements before index 5 go and the face takes their place.
bool ApplyFaceShortcuts(CHUDRichEditBox* box, const std::u16string& lowerText)
{
    if (!box || !g_pDataTemplate)
        return false;
    std::u16string text = lowerText;
    bool replaced = false;
    for (const ChatFaceTemplate* face : g_pDataTemplate->GetChatFaceList()) {
        if (!face)
            continue;
        const std::u16string command = LowerChatText(FieldToWide(face->szCommand));
        // An empty command would match at position 0 of whatever was typed; the word null is
        // treated as no command either.
        if (command.empty() || command == u"null" || command.size() > text.size())
            continue;
        const size_t at = text.find(command);
        if (at == std::u16string::npos)
            continue;
        // One element a character: the text's index is the box's.
        DeleteBefore(box, int32_t(at + command.size()), command.size());
        box->InsertChatFace(face->nFaceID);
        replaced = true;
        // The replacement has shifted what follows, so the next search needs fresh text.
        text = LowerChatText(GetPlainText(box));
    }
    return replaced;
}

// --- the shortcut panel ----------------------------------------------------------------

int DlgChatChannelShortCut::OnInitPanel()
{
    for (const auto& entry : kShortCutButtons) {
        auto* button = dynamic_cast<CHUDButton*>(GetChildByName(entry.name));
        if (!button)
            return 0;
        // Kept on the button so that OnButton can get the flag back from the sender.
        button->SetWindowData(entry.flag);
        button->AddEventHandler(this, kEventClick, &DlgChatChannelShortCut::OnButton);
    }
    return 1;
}

void DlgChatChannelShortCut::OnButton(CHUDMessage* message)
{
    CHUDWindow* button = message ? GetChildByID(message->GetSenderID()) : nullptr;
    if (!button)
        return;
    if (DlgChatInput* input = CChatMgr::GetInstance()->GetInputDialog())
        input->SelectChannelByFlag(button->GetWindowData());
}

// --- the input window ------------------------------------------------------------------

DlgChatInput::DlgChatInput() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgChatInput::OnLoginEvent));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgChatInput::OnLoginEvent));
}

DlgChatInput::~DlgChatInput()
{
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(INLMSG_S2C_PLAYER_LOGIN, this);
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
    }
    // This window owns the menu that OnInitDialog loaded.
    delete m_pMenuChannel;
}

int DlgChatInput::OnCreate()
{
    m_pShortCut = LoadPanelUi<DlgChatChannelShortCut>("DlgChat_ChannelShortCut.xml", this);
    return m_pShortCut ? 1 : 0;
}

int DlgChatInput::OnInitDialog()
{
    m_pBtnChannel = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Input_BtnChannel"));
    if (!m_pBtnChannel)
        return 0;
    m_pBtnChannel->AddEventHandler(this, kEventPress, &DlgChatInput::OnChannelButton);
    m_pCbxTarget = dynamic_cast<CHUDComboBox*>(GetChildByName("DlgChat_Input_CbxTarget"));
    if (!m_pCbxTarget)
        return 0;
    m_pCbxTarget->SetEditTips(GetHUDString("IDS_DLG_CHATINPUT_EDITBOX_TIPS"));
    m_pCbxTarget->SetButtonTips(GetHUDString("IDS_DLG_CHATINPUT_BUTTON_TIPS"));
    m_pCbxTarget->AddEventHandler(this, kEventComboChoose, &DlgChatInput::OnTargetChosen);
    m_pCbxTarget->AddEventHandler(this, kEventEditEnter, &DlgChatInput::OnTargetChosen);
    m_pRdtInput = dynamic_cast<CHUDRichEditBox*>(GetChildByName("DlgChat_Input_RdtInput"));
    if (!m_pRdtInput) {
        LogLoadControlFailed("m_pRdtInput", "DlgChatInput", 130);
        return 0;
    }
    m_pRdtInput->AddEventHandler(this, kEventCharFilter, &DlgChatInput::OnTextChanged);
    m_pRdtInput->AddEventHandler(this, kEventChanged, &DlgChatInput::OnTextChanged);
    m_pBtnFace = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Input_BtnFace"));
    if (!m_pBtnFace)
        return 0;
    m_FacePos = m_pBtnFace->GetPos();
    m_pBtnFace->AddEventHandler(this, kEventPress, &DlgChatInput::OnFaceButton);
    m_pBtnEnter = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Input_BtnEnter"));
    if (!m_pBtnEnter)
        return 0;
    // SetCollapsed slides the window by this x, so it has to be read before the call at the end.
    m_EnterPos = m_pBtnEnter->GetPos();
    m_pBtnEnter->AddEventHandler(this, kEventClick, &DlgChatInput::OnEnterButton);
    m_pMenuChannel = GetFactoryMgr()->LoadMenu("MenuChatChannel.xml");
    if (!m_pMenuChannel)
        return 0;
    SetContextMenu(m_pMenuChannel);
    m_pMenuChannel->AddEventHandler(this, kEventMenuChoice, &DlgChatInput::OnChannelMenu);
    SetCollapsed(true);
    return 1;
}

bool DlgChatInput::NewbieAllowed() const
{
    const int32_t level = PlayerLevel();
    return level >= 0 && level <= kChatNewbieMaxLevel;
}

uint32_t DlgChatInput::GetChannelFlag() const { return kChatChannelTable[m_ChannelIndex].nFlag; }

void DlgChatInput::Activate()
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (screen) {
        screen->ClosePopups();
        screen->SetActiveWindow(this);
    }
    if (m_pRdtInput) {
        SetFocusChild(m_pRdtInput);
        m_pRdtInput->SetFocus(true);
    }
}

// Collapsing slides the window left by the Enter button's x, which puts that button where the
// window's left edge was: a window at x 10 with the button at 300 moves to -290, and the button
// shows at 10. Opening undoes the same shift. The shortcut panel is shown on collapsing and hidden
// on opening.
void DlgChatInput::SetCollapsed(bool collapsed)
{
    // A repeated call must not shift the window again; on an open window it just takes back the
    // focus.
    if (collapsed == m_bCollapsed) {
        if (!collapsed)
            Activate();
        return;
    }
    const int32_t shift = m_EnterPos.x;
    HUD_POSITION at = GetPos();
    if (collapsed) {
        at.x -= shift;
        SetPos(at);
        if (CHUDScreen* screen = GetWindowManager()->GetActiveScreen()) {
            screen->ClosePopups();
            screen->SetActiveWindow(nullptr);
        }
        if (m_pRdtInput)
            m_pRdtInput->SetFocus(false);
        SetFocusChild(nullptr);
        if (m_pShortCut)
            m_pShortCut->Show(true);
    } else {
        at.x += shift;
        SetPos(at);
        Activate();
        if (m_pShortCut)
            m_pShortCut->Show(false);
    }
    m_bCollapsed = collapsed;
}

// Wraps an index from outside the table; the second modulo is needed because C++ keeps the sign,
// so -1 becomes kChannelCount - 1. If NewbieAllowed refuses row 0, its menu item is disabled and
// row 1 is taken instead.
void DlgChatInput::SelectChannelByIndex(int32_t index)
{
    index = ((index % kChannelCount) + kChannelCount) % kChannelCount;
    if (index == 0 && !NewbieAllowed()) {
        if (m_pMenuChannel)
            m_pMenuChannel->EnableItemByID(kChatChannelTable[0].nMenuItem, false);
        index = 1;
    }
    m_ChannelIndex = index;
    if (m_pBtnChannel && m_pMenuChannel) {
        CHUDMenuItem* item = m_pMenuChannel->FindItem(kChatChannelTable[index].nMenuItem);
        if (!item)
            item = m_pMenuChannel->FindItem(1);
        if (item)
            m_pBtnChannel->SetCaption(item->GetCaption());
    }
    if (m_pRdtInput)
        m_pRdtInput->SetTextColor(GetChatInputChannelColor(kChatChannelTable[index].nFlag));
}

// Opens the window as a side effect. An unknown flag leads to row 0, and from there to row 1 if
// row 0 is closed to the player.
void DlgChatInput::SelectChannelByFlag(uint32_t flag)
{
    SetCollapsed(false);
    const int32_t row = RowOfFlag(flag);
    SelectChannelByIndex(row < 0 ? 0 : row);
}

// Follows the order of the menu, not of the table, and skips entries of other kinds, disabled
// items and a newbie channel that is closed to the player.
void DlgChatInput::CycleChannel(bool forward)
{
    if (!m_pMenuChannel || m_pMenuChannel->GetItemCount() == 0)
        return;
    const int32_t count = m_pMenuChannel->GetItemCount();
    int32_t position = 0;
    for (int32_t i = 0; i < count; ++i)
        if (m_pMenuChannel->GetItem(i)->GetID() == kChatChannelTable[m_ChannelIndex].nMenuItem)
            position = i;
    const bool newbie = NewbieAllowed();
    // Bounded to one full round and a step, so the search ends even if no item qualifies.
    for (int32_t step = 0; step <= count; ++step) {
        position = forward ? (position + 1) % count : (position + count - 1) % count;
        CHUDMenuItem* item = m_pMenuChannel->GetItem(position);
        if (!item || item->GetKind() != kHUDItemMenu || !m_pMenuChannel->IsItemEnabled(item))
            continue;
        // Menu ids count from 1 and table rows from 0, so id 1 is row 0.
        const int32_t index = ((item->GetID() - 1) % kChannelCount + kChannelCount) % kChannelCount;
        if (index == 0 && !newbie)
            continue;
        SelectChannelByFlag(kChatChannelTable[index].nFlag);
        return;
    }
}

// Selects the name if the list has it; otherwise just writes it into the combo box, without adding
// it to the recent targets.
void DlgChatInput::SetPrivateTarget(const std::u16string& name)
{
    SelectChannelByFlag(kChatPrivate);
    if (!m_pCbxTarget)
        return;
    for (int32_t i = 0; i < m_pCbxTarget->GetItemCount(); ++i)
        if (m_pCbxTarget->GetItemText(m_pCbxTarget->GetItem(i)) == name) {
            m_pCbxTarget->SetCurSel(i);
            return;
        }
    m_pCbxTarget->SetText(name);
}

// The list runs from oldest to newest. A known name moves to the back; a new one pushes out the
// front when the list is full. With a, b, c, adding a gives b, c, a and selects index 2, so the
// newest name is the one on show.
void DlgChatInput::AddRecentTarget(const std::u16string& name)
{
    if (name.empty())
        return;
    auto found = std::find(m_RecentTargets.begin(), m_RecentTargets.end(), name);
    if (found != m_RecentTargets.end())
        m_RecentTargets.erase(found);
    else if (m_RecentTargets.size() >= kMaxRecentTargets)
        m_RecentTargets.pop_front();
    m_RecentTargets.push_back(name);
    if (!m_pCbxTarget)
        return;
    m_pCbxTarget->ResetContent();
    int32_t index = 0;
    for (const std::u16string& target : m_RecentTargets)
        m_pCbxTarget->InsertItem(target, index++);
    m_pCbxTarget->SetCurSel(index - 1);
}

int DlgChatInput::InsertChatFace(int32_t faceId)
{
    SetCollapsed(false);
    return m_pRdtInput ? m_pRdtInput->InsertChatFace(faceId) : 0;
}

int DlgChatInput::InsertItem(CSlotObject* object)
{
    // Other kinds are turned down before the window is opened.
    if (!object || object->GetKind() != 2)
        return 0;
    SetCollapsed(false);
    return m_pRdtInput ? m_pRdtInput->InsertItem(object) : 0;
}

int DlgChatInput::InsertItemLink(int32_t kind, const uint8_t* record)
{
    if (!record)
        return 0;
    SetCollapsed(false);
    return m_pRdtInput ? m_pRdtInput->InsertItemRecord(kind, record) : 0;
}

// Returns 0 when a message was raised, 1 when there is nothing to send, 2 during the channel's
// cooldown and 3 when the newbie channel is closed to the player. OnEnter relies on these codes.
int DlgChatInput::Send()
{
    if (!m_pRdtInput)
        return 1;
    // A game master's command goes out as plain text, ahead of the cooldown and channel checks;
    // from other players the same line is ordinary chat.
    if (m_pRdtInput->StartsWithAt() && CChatMgr::GetInstance()->IsGameMaster()) {
        const std::u16string text = GetPlainText(m_pRdtInput);
        RaiseEvent(kEventGMCommand, [this, &text] {
            CHUDWideTextMessage message(m_ID);
            message.m_Text = text;
            return message;
        });
        return 0;
    }
    std::string content;
    if (!m_pRdtInput->GetContentMarkup(content) || content.empty())
        return 1;
    const int32_t index = m_ChannelIndex;
    const float now = GetHUDSystem()->GetTime();
    // Each row has its own last send time. The limit itself still counts as too soon: with a
    // cooldown of 5 and a last send at 10, a try at 15 is refused.
    if (now - m_LastSend[index] <= kChatChannelCooldown[index]) {
        ShowPrompt("IDS_DLG_CHATINPUT_BUSY");
        return 2;
    }
    // Checked again here because the level may have risen since the channel was chosen.
    if (index == 0 && !NewbieAllowed())
        return 3;
    const uint32_t flag = kChatChannelTable[index].nFlag;
    const std::u16string target = flag == kChatPrivate && m_pCbxTarget ? m_pCbxTarget->GetText() : u"";
    m_LastSend[index] = now;
    RaiseEvent(kEventChatSend, [this, &content, &target, flag] {
        CHUDChatInputMessage message(m_ID);
        message.m_Text = content;
        message.m_WideText = target;
        message.m_Value = int32_t(flag);
        return message;
    });
    return 0;
}

void DlgChatInput::OnEnter()
{
    if (m_bCollapsed) {
        SetCollapsed(false);
        return;
    }
    switch (Send()) {
    case 0:
        if (m_pRdtInput)
            m_pRdtInput->SaveToHistory();
        SetCollapsed(true);
        break;
    case 1:
        SetCollapsed(true);
        break;
    case 3:
        ShowPrompt("IDS_DLG_CHATINPUT_LEAVE_CHANNEL");
        // Row 0 was just refused, so this ends on row 1; the window stays open with its text,
        // ready for another Enter.
        SelectChannelByIndex(0);
        break;
    // Result 2 lands here: Send has already shown the prompt, and the text stays for a retry.
    default:
        break;
    }
}

void DlgChatInput::OnKeyDown(CHUDKeyMessage* message)
{
    if (!message) {
        CHUDDialog::OnKeyDown(message);
        return;
    }
    switch (message->m_Key) {
    case kKeyTab:
        CycleChannel(IsKeyDown(kKeyShift) == 0);
        message->m_pHandler = this;
        return;
    case kKeyEnter:
        OnEnter();
        message->m_pHandler = this;
        return;
    case kKeyEscape:
        if (m_pRdtInput)
            m_pRdtInput->Clear();
        SetCollapsed(true);
        message->m_pHandler = this;
        return;
    default:
        break;
    }
    const bool paste = message->m_Key == 'V' && IsKeyDown(kKeyControl) != 0;
    // Set only while the base class handles the key, so change events raised in that span count as
    // part of the paste.
    m_bPasting = paste;
    CHUDDialog::OnKeyDown(message);
    m_bPasting = false;
    if (paste)
        m_bCommandLatch = false;
}

void DlgChatInput::Reset()
{
    if (m_pRdtInput)
        m_pRdtInput->Clear();
    if (m_pCbxTarget) {
        m_pCbxTarget->ResetContent();
        m_pCbxTarget->SetText(u"");
    }
    m_RecentTargets.clear();
    // Enabling has to come before selecting: the selection may disable the newbie item, and the
    // other order would undo that.
    if (m_pMenuChannel)
        m_pMenuChannel->SetAllItemsEnabled(true);
    // By index, as SelectChannelByFlag would open the window.
    SelectChannelByIndex(RowOfFlag(kChatNewbie));
    if (!m_bCollapsed)
        SetCollapsed(true);
}

void DlgChatInput::OnPlayerLogin()
{
    Reset();
    SelectChannelByIndex(RowOfFlag(kChatNewbie));
}

uint32_t DlgChatInput::OnLoginEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId == INLMSG_S2C_PLAYER_LOGIN)
        OnPlayerLogin();
    else
        Reset();
    return 1;
}

void DlgChatInput::OnChannelButton(CHUDMessage*)
{
    if (!m_pMenuChannel || !m_pBtnChannel)
        return;
    // Refreshed on each opening, as the level can change in between.
    m_pMenuChannel->EnableItemByID(kChatChannelTable[0].nMenuItem, NewbieAllowed());
    const HUD_POSITION at = m_pBtnChannel->GetScreenPos();
    m_pMenuChannel->Popup(at, m_pBtnChannel);
}

void DlgChatInput::OnTargetChosen(CHUDMessage*)
{
    if (m_pRdtInput) {
        SetFocusChild(m_pRdtInput);
        m_pRdtInput->SetFocus(true);
    }
}

void DlgChatInput::OnEnterButton(CHUDMessage*) { OnEnter(); }

void DlgChatInput::OnChannelMenu(CHUDNotifyMessage* message)
{
    // The word counts from 1, so a choice of 1 is row 0.
    if (message)
        SelectChannelByIndex(int32_t(message->GetWord(1)) - 1);
}

// Faces go first, and the text is then read anew so that the command test sees the box as it is
// now. During a paste the latch lets one channel command through: from a pasted "//x //y hi", with
// both commands known, "//x " is taken away and "//y hi" stays as text for the rest of the paste.
void DlgChatInput::OnTextChanged(CHUDMessage*)
{
    if (!m_pRdtInput || m_bApplying)
        return;
    if (!m_bPasting)
        m_bCommandLatch = false;
    std::u16string text = LowerChatText(GetPlainText(m_pRdtInput));
    if (text.empty())
        return;
    // Replacing raises the box's change events again: they are ours.
    m_bApplying = true;
    if (ApplyFaceShortcuts(m_pRdtInput, text))
        text = LowerChatText(GetPlainText(m_pRdtInput));
    if (!m_bCommandLatch && ApplyChannelCommand(text) && m_bPasting)
        m_bCommandLatch = true;
    m_bApplying = false;
}

// A command must stand at the very start and be followed by a space, so a short one does not fire
// while a longer one is being typed. For "//w hi" and the command "//w" the first 4 characters go
// and "hi" is left. Both command fields of a channel are tried, and the first match ends the
// search.
bool DlgChatInput::ApplyChannelCommand(const std::u16string& lowerText)
{
    if (lowerText.size() < 3 || lowerText.compare(0, 2, u"//") != 0 || !g_pDataTemplate)
        return false;
    const bool newbie = NewbieAllowed();
    for (const ChannelTemplate* channel : g_pDataTemplate->GetChannelTemplateList()) {
        if (!channel)
            continue;
        const int32_t row = RowOfFlag(channel->nChannelId);
        // SelectChannelByFlag sends unknown channels to row 0, so they are closed along with it.
        if ((row < 0 || row == 0) && !newbie)
            continue;
        for (const auto* field : {&channel->szCommand1, &channel->szCommand2}) {
            const std::u16string name = FieldToWide(*field);
            if (name == u"null")
                continue;
            // An empty field becomes a lone space, which cannot match a text that starts with two
            // slashes.
            const std::u16string command = LowerChatText(name) + u" ";
            if (command.size() > lowerText.size() || lowerText.compare(0, command.size(), command) != 0)
                continue;
            DeleteBefore(m_pRdtInput, int32_t(command.size()), command.size());
            SelectChannelByFlag(channel->nChannelId);
            return true;
        }
    }
    return false;
}

void DlgChatInput::OnFaceButton(CHUDMessage*)
{
    DlgChatFace* panel = CChatMgr::GetInstance()->GetFacePanel();
    if (!panel || !panel->PopUpAbove(m_pBtnFace))
        return;
    // The panel is shared with the private chat windows; an owner left by one of them would go out
    // with the face picked here.
    panel->SetOwner("");
    CChatMgr* manager = CChatMgr::GetInstance();
    panel->AddEventHandler(manager, 1005, &CChatMgr::OnFacePickedEvent);
}
