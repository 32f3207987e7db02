/*
 * Runs the window in which the player writes a loudspeaker message. Open remembers the item's key,
 * position and colour style, and RefreshPreview rebuilds the preview, the length label and the
 * face count from the edit box. Send looks the item up again by its key, sends its position with
 * the markup and closes the window; the server's answer comes later in OnResult. OnInitDialog must
 * have bound the controls before editing works. Closing clears the text and the key, so another
 * message starts with a new Open.
 */
#include "DlgBugleInput.h"

#include <cstring>

#include "CharSelRecords.h"
#include "ChatMgr.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgChatFace.h"
#include "DlgChatInput.h"
#include "DlgChatSpeakerView.h"
#include "DlgGuideSystem.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDLibrary.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDRichEditBox.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvClientShell.h"
#include "KyvFormat.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "RichLabelElements.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"

namespace {

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kEventClick = 107;
constexpr int32_t kEventCharFilter = 114;
constexpr int32_t kEventChanged = 115;
// The container in which Send looks for the item by its key.
constexpr int32_t kBagContainer = 2;

void ShowErrorBox(const char* key)
{
    ShowMessageBoxOK(nullptr, nullptr, GetHUDString("IDS_ERROR"), GetHUDString(key),
                     GetWindowManager()->GetActiveScreen());
}

} // namespace

DlgBugleInput::DlgBugleInput() : CHUDDialog(nullptr, -1, HUD_RECT()) { ClaimWindowGlobal(g_pDlgBugleInput, this); }

DlgBugleInput::~DlgBugleInput()
{
    // Another instance may have taken the global over, so it is cleared only while it still points
    // here.
    if (g_pDlgBugleInput == this)
        g_pDlgBugleInput = nullptr;
    // The registered callback is bound to this object and must not outlive it. FindInstance may
    // give null, in which case there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_NOTIFY_SPEAKER_RESULT, this);
}

int DlgBugleInput::OnInitDialog()
{
    m_ui.m_pRbl = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgChat_Speaker_Rbl"));
    m_ui.m_pRdtInput = dynamic_cast<CHUDRichEditBox*>(GetChildByName("DlgChat_Speaker_RdtInput"));
    m_ui.m_pBtnFace = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Speaker_BtnFace"));
    m_ui.m_pBtnEnter = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Speaker_BtnEnter"));
    m_ui.m_pLblTips = dynamic_cast<CHUDLabel*>(GetChildByName("DlgChat_Speaker_LblTips"));
    m_ui.m_pBtnHelp = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Speaker_BtnHelp"));
    m_ui.m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgChat_Speaker_BtnClose"));
    const struct {
        CHUDWindow* control;
        const char* member;
    } bound[] = {
        {m_ui.m_pRbl, "m_ui.m_pRbl"},           {m_ui.m_pRdtInput, "m_ui.m_pRdtInput"},
        {m_ui.m_pBtnFace, "m_ui.m_pBtnFace"},   {m_ui.m_pBtnEnter, "m_ui.m_pBtnEnter"},
        {m_ui.m_pLblTips, "m_ui.m_pLblTips"},   {m_ui.m_pBtnHelp, "m_ui.m_pBtnHelp"},
        {m_ui.m_pBtnClose, "m_ui.m_pBtnClose"},
    };
    // The first missing control is logged by name and ends the setup with 0, before a handler is
    // attached or the result event registered. The code after the loop can therefore use the
    // controls without null checks.
    for (const auto& c : bound)
        if (!c.control) {
            LogLoadControlFailed(c.member, "DlgBugleInput", __LINE__);
            return 0;
        }
    // Item links clicked in the preview are handled by the chat manager, not by this dialog.
    m_ui.m_pRbl->AddEventHandler(CChatMgr::GetInstance(), kRichEventItemClick, &CChatMgr::OnItemClick);
    m_ui.m_pRdtInput->AddEventHandler(this, kEventCharFilter, &DlgBugleInput::OnTextChanged);
    m_ui.m_pRdtInput->AddEventHandler(this, kEventChanged, &DlgBugleInput::OnTextChanged);
    m_ui.m_pBtnFace->AddEventHandler(this, kEventClick, &DlgBugleInput::OnFaceButton);
    m_ui.m_pBtnEnter->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Send(); });
    m_ui.m_pBtnHelp->AddEventHandler(this, kEventClick, &DlgBugleInput::OnHelp);
    m_ui.m_pBtnClose->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Show(false); });
    // The limit has to be read before ShowCount, which prints it beside the length.
    m_MaxLength = m_ui.m_pRdtInput->GetMaxLength();
    ShowCount(0);
    Show(false);
    Datalayer::GetInstance()->Register(INLMSG_NOTIFY_SPEAKER_RESULT,
                                       NewDatalayerCallback(this, &DlgBugleInput::OnResult));
    return 1;
}

void DlgBugleInput::ShowCount(int32_t length)
{
    if (!m_ui.m_pLblTips)
        return;
    std::u16string text;
    // The string table entry is the format string; it receives the current length first and the
    // limit second, both as int32_t.
    FormatW(text, GetHUDString("IDS_DLGBUGLEINPUT_CHARNUM").c_str(), length, m_MaxLength);
    m_ui.m_pLblTips->SetCaption(text);
}

// Takes over the item that will pay for the message. When its template is not found, nothing
// changes and the window is not shown.
void DlgBugleInput::Open(const ITEM_INSTANCE& item)
{
    const ItemTemplate* row = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item.nTemplateId) : nullptr;
    if (!row)
        return;
    // strnlen stops at the array's end, so a key that fills the whole field without a terminator
    // is still copied correctly.
    m_ItemKey.assign(item.szGuid, strnlen(item.szGuid, sizeof(item.szGuid)));
    m_Container = item.byContainer;
    m_Index = item.bySlot;
    Show(true);
    // EmptyAll hides the sprite when the window closes, so it is set up and switched on again
    // here.
    if (m_ui.m_pRbl) {
        m_ui.m_pRbl->SetSprite(std::string(row->szFx, strnlen(row->szFx, sizeof(row->szFx))).c_str());
        m_ui.m_pRbl->SetSpriteLoop(true);
        m_ui.m_pRbl->ShowSprite(true);
    }
    // Kept for RefreshPreview as well. If the resources lack this style, the edit box keeps the
    // text colour it had.
    m_ColourStyle = row->iReuseA;
    if (const HUDColorStyle* style = GetHUDRes()->GetColorStyle(m_ColourStyle))
        if (m_ui.m_pRdtInput)
            m_ui.m_pRdtInput->SetTextColor(style->colors[0][0]);
}

// Rebuilds the preview from the edit box's whole markup. With no text or no speaker view the
// preview stays empty, but the length and face count are still updated.
void DlgBugleInput::RefreshPreview()
{
    if (!m_ui.m_pRdtInput || !m_ui.m_pRbl)
        return;
    std::string markup;
    m_ui.m_pRdtInput->GetContentMarkup(markup);
    m_ui.m_pRbl->Clear();
    std::string preview;
    if (g_pDlgChatSpeakerView && !markup.empty())
        g_pDlgChatSpeakerView->BuildPreview(preview, markup, m_ColourStyle);
    if (!preview.empty())
        m_ui.m_pRbl->AppendContent(preview);
    ShowCount(m_ui.m_pRdtInput->GetLength());
    // Counted afresh, not incremented, so deleting a face makes room for another under the limit
    // in OnFacePicked.
    m_FaceCount = m_ui.m_pRdtInput->CountChatFaces();
}

int DlgBugleInput::InsertItemLink(CSlotObject* source)
{
    // Only slot objects of kind 2 are accepted; others give 0 and leave the text alone.
    if (!source || source->GetKind() != 2 || !m_ui.m_pRdtInput)
        return 0;
    const int inserted = m_ui.m_pRdtInput->InsertItem(source);
    if (inserted)
        RefreshPreview();
    return inserted;
}

int DlgBugleInput::InsertItemLinkById(int32_t itemKind, const uint8_t* record)
{
    if (!record || !m_ui.m_pRdtInput)
        return 0;
    return m_ui.m_pRdtInput->InsertItemRecord(itemKind, record);
}

// Sends the composed message unless a check stops it. A flying player gets a system message, a
// dead one gets no reaction, and an empty text brings an error box and returns the focus to the
// edit box. In all three cases the window stays open with its text.
void DlgBugleInput::Send()
{
    if (CPlayerController::GetInstance()->HasPlayerFlag(kFlagFlying)) {
        CSystemMessage::GetInstance()->ShowStringTableText("IDS_DLGBUGLEINPUT_FLYING");
        return;
    }
    if (CKyvClientShell* shell = CKyvClientShell::GetInstance(); shell && shell->IsPlayerDead(true))
        return;
    std::string markup;
    if (!m_ui.m_pRdtInput || !m_ui.m_pRdtInput->GetContentMarkup(markup) || markup.empty()) {
        ShowErrorBox("IDS_CHART_SPEAKER_CONTENT_EMPTY");
        if (m_ui.m_pRdtInput) {
            SetFocusChild(m_ui.m_pRdtInput);
            m_ui.m_pRdtInput->SetFocus(true);
        }
        return;
    }
    // The position noted by Open is the fallback when the key is not found. For an item opened at
    // slot 3 and since moved to slot 7, the lookup replaces index 3 with 7.
    uint32_t container = uint32_t(m_Container);
    uint32_t index = uint32_t(m_Index);
    // The item may have moved since the window opened: its key finds it.
    if (g_pItemDAO)
        if (const ITEM_INSTANCE* item = g_pItemDAO->FindItemByGuid(kBagContainer, m_ItemKey.c_str())) {
            container = item->byContainer;
            index = item->bySlot;
        }
    CShellRequest(INLMSG_BUGLE_DEST_PACK_REQUEST).U32(container).U32(index).TextHandle(markup.c_str()).ToServer(0);
    // Closes without waiting for the answer, which arrives in OnResult.
    Show(false);
}

uint32_t DlgBugleInput::OnResult(uint32_t, IMessageReader* reader)
{
    // A missing reader counts as result 0 and so shows the error box.
    const uint32_t result = reader ? uint32_t(reader->ReadBits(32)) : 0;
    if (result != 0)
        Show(false);
    else
        ShowErrorBox("IDS_CHART_SPEAKER_FULL");
    return 1;
}

void DlgBugleInput::OnKeyDown(CHUDKeyMessage* message)
{
    // Enter and Escape are marked as handled by this dialog and are not passed to the base class.
    if (message && message->m_Key == kKeyEnter) {
        message->m_pHandler = this;
        Send();
        return;
    }
    if (message && message->m_Key == kKeyEscape) {
        message->m_pHandler = this;
        Show(false);
        return;
    }
    // The base class goes first so that the preview is built from the text as the key left it.
    CHUDDialog::OnKeyDown(message);
    RefreshPreview();
}

void DlgBugleInput::OnTextChanged(CHUDMessage*)
{
    if (!m_ui.m_pRdtInput || m_bApplying)
        return;
    // Replacing shortcuts edits the same box and can raise the change events again; the flag makes
    // such a nested call return at once.
    m_bApplying = true;
    ApplyFaceShortcuts(m_ui.m_pRdtInput, LowerChatText(GetPlainText(m_ui.m_pRdtInput)));
    m_bApplying = false;
}

void DlgBugleInput::OnFaceButton(CHUDMessage*)
{
    DlgChatFace* panel = CChatMgr::GetInstance()->GetFacePanel();
    if (!panel || !panel->PopUpAbove(m_ui.m_pBtnFace))
        return;
    // The panel belongs to the chat manager, so the handler is attached only once the panel has
    // opened for this window.
    panel->AddEventHandler(this, DlgChatFace::kEventFacePicked, &DlgBugleInput::OnFacePicked);
}

void DlgBugleInput::OnFacePicked(CHUDStringMessage* message)
{
    if (!message || !m_ui.m_pRdtInput)
        return;
    // With 9 faces in the text a tenth is inserted and RefreshPreview counts 10; the next pick is
    // refused with a message.
    if (m_FaceCount >= kMaxFaces) {
        CSystemMessage::GetInstance()->ShowById(kMessageTooManyFaces);
        return;
    }
    if (CHUDScreen* screen = GetWindowManager()->GetActiveScreen())
        screen->SetActiveWindow(this);
    SetFocusChild(m_ui.m_pRdtInput);
    m_ui.m_pRdtInput->SetFocus(true);
    m_ui.m_pRdtInput->InsertChatFace(message->m_Value);
    RefreshPreview();
}

void DlgBugleInput::OnHelp(CHUDMessage*)
{
    int32_t topic = 0;
    // Without a HelpID property on the dialog the button does nothing.
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgBugleInput::OnShow()
{
    CHUDDialog::OnShow();
    // Paired with RemovePlayerStatus in OnHide; the status marks the player for as long as the
    // window is shown.
    AddPlayerStatus(kStatusOpen);
    if (m_ui.m_pRdtInput) {
        SetFocusChild(m_ui.m_pRdtInput);
        m_ui.m_pRdtInput->SetFocus(true);
    }
}

// Resets the message but not the container, index or colour style, which keep their values until
// the next Open.
void DlgBugleInput::EmptyAll()
{
    if (m_ui.m_pRbl) {
        m_ui.m_pRbl->Clear();
        m_ui.m_pRbl->ShowSprite(false);
    }
    if (m_ui.m_pRdtInput)
        m_ui.m_pRdtInput->Clear();
    m_FaceCount = 0;
    ShowCount(0);
    m_ItemKey.clear();
}

void DlgBugleInput::OnHide()
{
    CHUDDialog::OnHide();
    RemovePlayerStatus(kStatusOpen);
    // Clearing here covers the close button, Escape, a sent message and a non-zero result alike,
    // since they all close through Show(false).
    EmptyAll();
}
