/*
 * Fills and scrolls the window for one activity. ShowActivity is the way in: it looks up the type
 * record, keeps it in m_pActivity for FillPanel and the path button, and sets which buttons can be
 * used. FillPanel builds the description and icon, then LayoutDescription measures the text and
 * decides whether the scroll bar is needed. The bar's event and the mouse wheel both end in
 * ScrollTo, which shifts the panel's content. OnInitDialog has to succeed before any of this,
 * since it binds the controls.
 */
#include "DlgActivityInfo.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "DialogFactory.h"
#include "KyvFormat.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDPanel.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "InlMsg.h"
#include "ObjectBankMgr.h"
#include "RichLabelElements.h"
#include "RouteFinder.h"
#include "ShellMessages.h"
#include "SlotObject.h"

namespace {

constexpr int32_t kActivityInfoEventClick = 107;
constexpr int32_t kActivityInfoEventScroll = 122;
constexpr int32_t kActivityInfoKeyEscape = 27;
constexpr uint32_t kActivityInfoType = 1;
constexpr int32_t kActivityInfoScrollWidth = 12;
const char kActivityInfoDocOpen[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content>";
const char kActivityInfoDocClose[] = "</Content>";

// A fixed-size text field of a data record, up to its first zero.
std::string ActivityInfoField(const char* field, size_t size)
{
    // A field filled to its last byte has no zero, so the length is bounded by the field's size.
    return std::string(field, strnlen(field, size));
}

int IsActivityInfoRemainCount(CHUDRichLabelElement* element, void*)
{
    // The cast result is tested along with the id, so a match is known to be a
    // CHUDRichLabelFormatString; FillPanel relies on that for its static_cast.
    auto* text = dynamic_cast<CHUDRichLabelFormatString*>(element);
    return text && text->GetId() == "remain_count";
}

} // namespace

DlgActivityInfo::DlgActivityInfo() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgActivityInfo, this);
    EnableKeyInput(true);
}

DlgActivityInfo::~DlgActivityInfo()
{
    if (g_pDlgActivityInfo == this)
        g_pDlgActivityInfo = nullptr;
}

int DlgActivityInfo::OnInitDialog()
{
    // A missing control fails the window without a log line.
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgActivityInfo_BtnClose"));
    if (!m_pBtnClose)
        return 0;
    m_pBtnClose->AddEventHandler(this, kActivityInfoEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnJoin = dynamic_cast<CHUDButton*>(FindChildByName("DlgActivityInfo_BtnJoin"));
    if (!m_pBtnJoin)
        return 0;
    // The id is read when the button is clicked, not when the handler is made, so one handler
    // serves whichever activity was filled in last.
    m_pBtnJoin->AddEventHandler(this, kActivityInfoEventClick, [this](CHUDMessage*) {
        CShellRequest(INLMSG_ACTIVITY_ENROLL).U32(m_nActivityId).ToServer(0);
    });
    m_pBtnGoPath = dynamic_cast<CHUDButton*>(FindChildByName("DlgActivityInfo_BtnGoPath"));
    if (!m_pBtnGoPath)
        return 0;
    m_pBtnGoPath->AddEventHandler(this, kActivityInfoEventClick, [this](CHUDMessage*) {
        // No type record is held until ShowActivity has found one.
        if (m_pActivity)
            TrackFunctionNpc(m_pActivity->nKeywordID);
    });
    m_pBtnCancel = dynamic_cast<CHUDButton*>(FindChildByName("DlgActivityInfo_BtnCancel"));
    if (!m_pBtnCancel)
        return 0;
    m_pBtnCancel->AddEventHandler(this, kActivityInfoEventClick, [this](CHUDMessage*) { Show(false); });
    m_pPanel = dynamic_cast<CHUDPanel*>(FindChildByName("DlgActivityInfoPanel"));
    if (!m_pPanel)
        return 0;
    m_pRblDesc = dynamic_cast<CHUDRichLabel*>(m_pPanel->FindChildByName("DlgActivityInfoPanel_RblDesc"));
    if (!m_pRblDesc)
        return 0;
    m_pSlotIcon = dynamic_cast<CHUDSlot*>(m_pPanel->FindChildByName("DlgActivityInfoPanel_SlotIcon"));
    if (!m_pSlotIcon)
        return 0;
    m_pSlotIcon->SetDragEnable(false);
    // The bar belongs to the dialog, not to the panel, so shifting the panel's content does not
    // carry it along. Its height of 10 is a placeholder that LayoutDescription replaces when the
    // bar is needed.
    m_pScrollBar = new CHUDScrollBar(this, kScrollBarId, HUD_RECT(0, 0, kActivityInfoScrollWidth, 10), true);
    // The constructor made it a child; a refused one stays with the dialog.
    if (!HasChild(m_pScrollBar)) {
        m_pScrollBar = nullptr;
        return 0;
    }
    m_pScrollBar->AddEventHandler(this, kActivityInfoEventScroll, [this](CHUDMessage* message) {
        ScrollTo(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(0)));
    });
    m_pScrollBar->Show(false);
    return 1;
}

void DlgActivityInfo::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kActivityInfoKeyEscape) {
        Show(false);
        // Naming a handler marks the key as taken by this window.
        message->m_pHandler = this;
        return;
    }
    CHUDContainer::OnKeyDown(message);
}

void DlgActivityInfo::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseWheel(message);
    if (!message || !m_pScrollBar || !m_pScrollBar->IsVisible())
        return;
    // A positive wheel delta lowers the position, towards the top of the text. The position is
    // then read back from the bar, so the panel follows the value the bar really holds.
    m_pScrollBar->SetScrollPos(m_pScrollBar->GetScrollPos() - message->m_WheelDelta);
    ScrollTo(m_pScrollBar->GetScrollPos());
}

void DlgActivityInfo::ScrollTo(int32_t position)
{
    if (m_pPanel)
        m_pPanel->SetClientOffset(HUD_POSITION(m_pPanel->GetClientOffset().x, -position));
}

void DlgActivityInfo::ShowActivity(const ActivityEntry* entry, int32_t show)
{
    // Hiding comes first so that a failed lookup below leaves no window open for the previous
    // activity.
    Show(false);
    if (!entry || !g_pDataTemplate || !m_pPanel)
        return;
    // Two ids are in play: the info id finds the type record, while nActId, stored below, is what
    // the enroll request sends.
    const ActivityTypeTemplate* activity =
        g_pDataTemplate->GetActivityType(ActivityField::InfoId(*entry), kActivityInfoType);
    if (!activity)
        return;
    m_nActivityId = entry->nActId;
    m_pActivity = activity;
    FillPanel(*entry);
    // A keyword of 0 gives the path button nothing to walk to.
    m_pBtnGoPath->Enable(activity->nKeywordID != 0);
    const uint32_t kind = ActivityField::Kind(*entry);
    m_pBtnJoin->Enable(ActivityField::JoinFlag(*entry) == 1 && (kind == 1 || kind == 2));
    if (show)
        Show(true);
}

void DlgActivityInfo::FillPanel(const ActivityEntry& entry)
{
    const std::string desc = ActivityInfoField(m_pActivity->szDesc, sizeof(m_pActivity->szDesc));
    if (desc.empty())
        return;
    m_pRblDesc->Clear();
    // The description goes in unescaped because it carries markup of its own, which is where the
    // remain_count element comes from.
    m_pRblDesc->AppendContent(kActivityInfoDocOpen + desc + kActivityInfoDocClose);
    auto* count =
        static_cast<CHUDRichLabelFormatString*>(m_pRblDesc->FindElement(IsActivityInfoRemainCount, nullptr));
    if (count) {
        // The element's own text is its format: what is left, of how many.
        const int32_t allowed = ActivityField::TimesAllowed(entry);
        std::u16string text;
        // With 5 attempts allowed and 2 done the text gets 3 and 5. SetText overwrites the format,
        // which is why the content is cleared and parsed afresh on each fill.
        FormatW(text, count->GetText().c_str(), int32_t(int64_t(allowed) - ActivityField::TimesDone(entry)),
                allowed);
        count->SetText(text);
        m_pRblDesc->Relayout();
    }
    CRecordSlotObject* icon = CObjectBankMgr::GetInstance()->CreateRecordObject();
    if (icon)
        icon->SetIcon(int32_t(m_pActivity->nIconID));
    m_pSlotIcon->SetObject(icon);
    m_pSlotIcon->SetDragEnable(false);
    m_pPanel->SetClientOffset(HUD_POSITION(0, 0));
    LayoutDescription();
}

void DlgActivityInfo::LayoutDescription()
{
    const HUD_SIZE panel = m_pPanel->GetSize();
    const HUD_SIZE measured = m_pRblDesc->MeasureContent(panel.width);
    if (measured.height > panel.height) {
        const HUD_POSITION at = m_pPanel->GetPos();
        const int32_t barWidth = m_pScrollBar->GetSize().width;
        m_pScrollBar->SetPos(HUD_POSITION(at.x + panel.width - barWidth, at.y));
        m_pScrollBar->SetSize(HUD_SIZE(barWidth, panel.height));
        m_pScrollBar->Show(true);
        // The bar takes width from the text, which can wrap into more lines, so it is measured
        // again: with a panel 200 wide and a bar of 12, at 188. The scroll range uses this second
        // height.
        const HUD_SIZE narrow = m_pRblDesc->MeasureContent(panel.width - barWidth);
        m_pRblDesc->SetSize(narrow);
        m_pScrollBar->SetScrollRange(0, narrow.height, panel.height, kScrollStep);
        m_pScrollBar->SetScrollPos(0);
        ScrollTo(m_pScrollBar->GetScrollPos());
        return;
    }
    // Everything fits, so a bar left over from a longer description is hidden and its shift
    // undone.
    m_pRblDesc->SetSize(measured);
    m_pScrollBar->Show(false);
    m_pPanel->SetClientOffset(HUD_POSITION(0, 0));
}
