/*
 * Shows the character's waiting guides as small buttons on the world screen. GuideHintRow::Create
 * makes and places the windows, and Update and UpdateSurprise later reach the same row through the
 * guide book, doing nothing while that is absent. Each button keeps the id of the guide it stands
 * for, and a click sends that id on as a guide action and as a request to open the guide's page.
 * SetPlace has to come before OnInitDialog, which looks up its controls by the names stored there.
 */
#include "GuideHintGui.h"

#include <cstring>

#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "GuideManage.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDScreen.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "ShellMessages.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kHintEventDrag = 6;
constexpr int32_t kHintEventPress = 7;
constexpr int32_t kHintEventRelease = 8;
constexpr int32_t kHintEventClick = 107;
constexpr int32_t kHintButtonGap = 6;
// Equal to kSurpriseIndex, so the test for a smaller index in Update leaves the surprise button
// out.
constexpr int32_t kHintButtons = 5;
constexpr uint8_t kHintActionSeen = 1;
constexpr const char* kHintSource = "GuideHintGui";
constexpr const char* kHintSurpriseBox = "DlgGuide_SurpriseMiniBtn_PicSprShowBox";

// Entry 0 serves the buttons with index 0 to 4, entry 1 the surprise button. SetPlace and
// GuideHintRow::Create pick the entry by the same test, and the two must agree, or a layout would
// be searched for another layout's button.
const struct {
    const char* button;
    const char* sprite;
    const char* layout;
} kHintPlaces[] = {
    {"DlgGuide_MiniBtn_Bt", "HUD\\Sprite\\GuideSpr\\GuideSpr_14.spr", "DlgGuide_MiniBtn.xml"},
    {"DlgGuide_SurpriseMiniBtn_Btn", "HUD\\Sprite\\ICONSpr\\huaguang_jinxi_a.spr", "DlgGuide_SurpriseMiniBtn.xml"},
};

// The entry's words after the completion state: the action flag, then the
// prize flag.
uint32_t HintActionFlag(const GuideEntry& entry)
{
    return entry.nValueB;
}
uint32_t HintPrizeFlag(const GuideEntry& entry)
{
    return entry.nValueC;
}

const GuideTemplate* HintTemplate(uint32_t guideId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetGuideTemplate(guideId) : nullptr;
}

// Null for other kinds; Update then uses an empty kind name instead of looking up a string.
const char* HintKindKey(int32_t kind)
{
    switch (kind) {
    case DlgGuideSystem::kGuideTeaching:
        return "IDS_DLG_GUIDE_TEACHING";
    case DlgGuideSystem::kGuideLevelAssistant:
        return "IDS_DLG_GUIDE_LEVELFAMULUS";
    case DlgGuideSystem::kGuideGrowthAssistant:
        return "IDS_DLG_GUIDE_GROWFAMULUS";
    default:
        return nullptr;
    }
}

std::u16string HintTipText(const std::u16string& kindName, const GuideTemplate& guide, const GuideEntry& entry)
{
    std::u16string title;
    // The length is bounded by the array, so a title that fills it without a terminator is not
    // read past its end.
    MultiByteToWide(std::string(guide.szTitle, strnlen(guide.szTitle, sizeof(guide.szTitle))).c_str(), title, true);
    std::u16string text;
    // The format comes from the string table, so its placeholders have to fit these five arguments
    // in this order, with the kind name used twice.
    FormatW(text, GetHUDString("IDS_DLG_GUIDE_HINT_TIPS").c_str(), kindName, title,
            GetHUDString("IDS_DLG_GUIDE_MOUSE_INFO"), kindName, GetHUDString("IDS_DLG_GUIDE_MOUSE_INFO1"));
    if (entry.nState == CGuideManage::kStateFinished)
        text += GetHUDString("IDS_DLG_GUIDE_FINISH");
    return text;
}

const std::vector<GuideHintGui*>* HintRow()
{
    return g_pDlgGuideSystem ? &g_pDlgGuideSystem->GetHintButtons() : nullptr;
}

} // namespace

GuideHintGui::GuideHintGui() : CHUDDialog(nullptr, -1, HUD_RECT()) {}

GuideHintGui::~GuideHintGui()
{
    // The row holds plain pointers that Update and UpdateSurprise follow, so a button has to
    // report its own deletion.
    if (g_pDlgGuideSystem)
        g_pDlgGuideSystem->ForgetHintButton(this);
}

void GuideHintGui::SetPlace(int32_t index)
{
    m_nIndex = index;
    const auto& place = kHintPlaces[index == kSurpriseIndex ? 1 : 0];
    m_ButtonName = place.button;
    m_SpriteFile = place.sprite;
}

int GuideHintGui::OnInitDialog()
{
    // Empty names mean that SetPlace has not run yet.
    if (m_ButtonName.empty() || m_SpriteFile.empty())
        return 0;
    m_pHintButton = dynamic_cast<CHUDButton*>(GetChildByName(m_ButtonName.c_str()));
    if (!m_pHintButton) {
        LogLoadControlFailed("m_pHintButton", kHintSource, __LINE__);
        return 0;
    }
    if (m_nIndex == kSurpriseIndex) {
        m_pPicSprShowBox = dynamic_cast<CHUDPicture*>(GetChildByName(kHintSurpriseBox));
        if (!m_pPicSprShowBox) {
            LogLoadControlFailed("m_pPicSprShowBox", kHintSource, __LINE__);
            return 0;
        }
        m_pPicSprShowBox->SetSprite(m_SpriteFile.c_str());
        m_pPicSprShowBox->ShowSprite(false);
        // The surprise button can be dragged about: the press keeps where
        // the window stood, each move puts it there plus the pointer's way.
        auto grab = [this](CHUDMessage*) { m_DragStart = GetPos(); };
        m_pHintButton->AddEventHandler(this, kHintEventPress, grab);
        m_pHintButton->AddEventHandler(this, kHintEventRelease, grab);
        m_pHintButton->AddEventHandler(this, kHintEventDrag, [this](CHUDMessage* message) {
            const auto* drag = static_cast<CHUDNotifyMessage*>(message);
            // The way is added to the stored start, not to the current position, so moves do not
            // add up: from (100, 50), a way of (12, -5) gives (112, 45), and a following (20, 0)
            // gives (120, 50).
            const HUD_POSITION to(m_DragStart.x + drag->GetInt(0), m_DragStart.y + drag->GetInt(1));
            if (to.x != GetPos().x || to.y != GetPos().y)
                SetPos(to);
        });
    }
    m_pHintButton->AddEventHandler(this, kHintEventClick, [this](CHUDMessage*) { OnClick(); });
    m_pHintButton->SetSprite(m_SpriteFile.c_str());
    m_pHintButton->ShowSprite(false);
    m_pHintButton->SetSpriteLoop(false);
    return 1;
}

void GuideHintGui::SetTip(const std::u16string& text)
{
    // The prompts refill the row every frame: an unchanged tip and a shown
    // button are left alone, so that the button does not take the focus
    // again and again.
    if (m_pHintButton && (text != m_Tip || !m_pHintButton->GetTips()))
        m_pHintButton->SetTipsText(text, true);
    // Stored after the comparison above; stored earlier, the new text would always equal m_Tip and
    // a changed tip would not reach the button.
    m_Tip = text;
    if (m_pHintButton && !m_pHintButton->IsVisible())
        m_pHintButton->Show(true);
    if (!IsVisible())
        Show(true);
}

// Compares the new guide with the one the button still holds. If it holds 12 and 15 comes first in
// the list, the sprite restarts once; on the next call 15 equals 15 and nothing happens, so
// calling this every frame is fine.
void GuideHintGui::Blink(int32_t guideId)
{
    if (m_nIndex != 0 || guideId == m_nGuideId || !m_pHintButton)
        return;
    m_pHintButton->ShowSprite(true);
    if (CHUDSprite* sprite = m_pHintButton->GetSprite())
        sprite->Restart();
}

void GuideHintGui::OnClick()
{
    if (g_pGuideManage)
        g_pGuideManage->RequestGuideAction(uint32_t(m_nGuideId), kHintActionSeen, 0);
    // The page request needs the guide's type, so it is sent only when the template is found; the
    // action above goes out either way.
    if (const GuideTemplate* guide = HintTemplate(uint32_t(m_nGuideId)))
        CShellNotify(INLMSG_GUIDE_SHOW_LEVEL).U32(uint32_t(guide->iType)).U32(uint32_t(m_nGuideId)).ToSelf(1);
}

// Works in two passes: all layouts are loaded first, then the windows join the screen. A window
// that fails either step is deleted here and does not enter the row, so the row can be shorter
// than six.
void GuideHintRow::Create(std::vector<GuideHintGui*>& row)
{
    CHUDWindowManager* manager = PeekWindowManager();
    CHUDScreen* screen = manager ? manager->FindScreen(kScreenWorld) : nullptr;
    if (!screen)
        return;
    std::vector<GuideHintGui*> made;
    for (int32_t index = 0; index < GuideHintGui::kRowSize; ++index) {
        auto* button = new GuideHintGui();
        dialog_factory::SetFrameWork(button);
        button->SetPlace(index);
        const char* layout = kHintPlaces[index == GuideHintGui::kSurpriseIndex ? 1 : 0].layout;
        if (!GetFactoryMgr()->LoadDialogLayout(button, layout)) {
            delete button;
            continue;
        }
        made.push_back(button);
    }
    if (made.empty())
        return;
    // The first button's layout position counts from the right and bottom
    // edges of the screen.
    const HUD_SIZE& size = GetHUDSystem()->GetScreenSize();
    const HUD_POSITION first = made.front()->GetPos();
    // Worked out before any window is moved or deleted. On a 1024 by 768 screen, a layout position
    // of (300, 200) gives an anchor of (724, 568).
    const HUD_POSITION anchor(size.width - first.x, size.height - first.y);
    for (GuideHintGui* button : made) {
        if (!screen->AddWindow(button)) {
            delete button;
            continue;
        }
        // The hint buttons all start on the same spot and are spread out by Update; the surprise
        // button keeps its layout position.
        if (button->GetIndex() != GuideHintGui::kSurpriseIndex)
            button->SetPos(anchor);
        row.push_back(button);
    }
}

void GuideHintRow::Update(bool blink)
{
    const std::vector<GuideHintGui*>* row = HintRow();
    if (!row)
        return;
    std::vector<GuideHintGui*> buttons;
    // Chosen by index and not by place in the row, because a window that failed to load shifts the
    // ones after it.
    for (GuideHintGui* button : *row)
        if (button->GetIndex() < kHintButtons)
            buttons.push_back(button);
    size_t filled = 0;
    if (g_pGuideManage) {
        for (const GuideEntry& entry : g_pGuideManage->GetGuideList()) {
            if (filled >= buttons.size())
                break;
            const bool pending = g_pGuideManage->IsGuidePending(entry.nGuideId) != 0;
            const bool acted = HintActionFlag(entry) == 1;
            const GuideTemplate* guide = HintTemplate(entry.nGuideId);
            if ((acted && !pending) || !guide || guide->iType == DlgGuideSystem::kGuideLabels ||
                guide->iType == DlgGuideSystem::kGuideOnlineSurprise)
                continue;
            // A guide gets a button in two cases: it is not pending, not acted on and its template
            // asks for a prompt, or it is pending and not yet both acted on and marked with the
            // prize flag. A pending guide with action flag 1 and prize flag 0 therefore stays, and
            // drops out once the prize flag is 1.
            const bool prompt = guide->iShowPrompt != 0 && !pending;
            const bool waiting = pending && !(acted && HintPrizeFlag(entry) == 1);
            if (!prompt && !waiting)
                continue;
            const char* key = HintKindKey(guide->iType);
            const std::u16string tip = HintTipText(key ? GetHUDString(key) : std::u16string(), *guide, entry);
            GuideHintGui* button = buttons[filled];
            // Has to come before SetGuideId, since Blink tells a new guide by the id the button
            // held until now.
            if (blink && filled == 0)
                button->Blink(int32_t(entry.nGuideId));
            button->SetGuideId(int32_t(entry.nGuideId));
            button->SetTip(tip);
            ++filled;
        }
    }
    // The buttons not refilled are hidden.
    for (size_t k = filled; k < buttons.size(); ++k)
        buttons[k]->Show(false);
    if (buttons.empty())
        return;
    // Buttons 1 to 4 follow the first one to the right, shown or not.
    const HUD_RECT& first = buttons.front()->GetRect();
    // With the first button at x 724, a width of 40 and the gap of 6, button 2 stands at 724 + 2 *
    // 46 = 816. The loop starts at 1, so the rectangle it measures from does not move.
    for (size_t k = 1; k < buttons.size(); ++k)
        buttons[k]->SetPos(
            HUD_POSITION(int32_t(first.x + int64_t(k) * (first.width + kHintButtonGap)), first.y));
}

void GuideHintRow::UpdateSurprise(int32_t dayCount)
{
    const std::vector<GuideHintGui*>* row = HintRow();
    // The last element is taken to be the surprise button, which holds only for a complete row; in
    // a shorter one it could be an ordinary hint button.
    if (!row || row->size() != size_t(GuideHintGui::kRowSize))
        return;
    GuideHintGui* button = row->back();
    if (g_pDlgGuideSystem->IsPageShown(DlgGuideSystem::kGuideOnlineSurprise) || !g_pGuideManage) {
        button->Show(false);
        return;
    }
    const GuideEntry* chosen = nullptr;
    for (const GuideEntry& entry : g_pGuideManage->GetGuideList()) {
        const GuideTemplate* guide = HintTemplate(entry.nGuideId);
        if (!guide || guide->iType != DlgGuideSystem::kGuideOnlineSurprise || guide->iShowPrompt == 0)
            continue;
        // A finished guide whose prize flag is not 1 wins at once and ends the search. Otherwise
        // the last unfinished guide whose trigger equals the day count is used: on day 3 an
        // unfinished guide with trigger 3 is chosen, but gives way to a finished one with prize
        // flag 0 further down the list.
        if (entry.nState == CGuideManage::kStateFinished) {
            if (HintPrizeFlag(entry) != 1) {
                chosen = &entry;
                break;
            }
            continue;
        }
        if (guide->iTriggerParam1 == dayCount)
            chosen = &entry;
    }
    if (!chosen) {
        button->Show(false);
        return;
    }
    // Not null, because the loop above chooses only entries whose template was found.
    const GuideTemplate* guide = HintTemplate(chosen->nGuideId);
    const std::u16string tip = HintTipText(GetHUDString("IDS_DLG_GUIDE_ONLINESURPRISE"), *guide, *chosen);
    // The box sprite is started only when the button already holds this guide, so the id has to be
    // stored after this test.
    if (button->GetGuideId() == int32_t(chosen->nGuideId))
        if (CHUDPicture* box = button->GetSpriteBox()) {
            box->SetSpriteLoop(true);
            box->ShowSprite(true);
        }
    button->SetGuideId(int32_t(chosen->nGuideId));
    button->SetTip(tip);
}
