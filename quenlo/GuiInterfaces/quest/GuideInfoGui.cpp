/*
 * Announces new and finished guides in a column of timed prompts above the bottom of the world
 * screen. ShowGuidePrompt filters the request, picks a hidden prompt or reuses the first one, and
 * has ShowGuide fill it and start its countdown. Render watches that countdown and hides the
 * prompt when it runs out; every hide that reaches OnHide makes the list reorder itself and place
 * the column again. The list holds plain pointers, so a prompt takes itself out when it is
 * deleted.
 */
#include "GuideInfoGui.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "ClientModuleLoad.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "GuideHintGui.h"
#include "GuideManage.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "ShellMessages.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kPromptEventClick = 107;
constexpr int32_t kPromptBottomOffset = 200;
constexpr const char* kPromptSource = "GuideInfoGui";
constexpr const char* kPromptLayout = "DlgGuide_Prompt.xml";
constexpr const char* kPromptSprite = "HUD\\Sprite\\GuideSpr\\GuideSpr_12.spr";

// Each of these events hides the prompt. The constructor and the destructor both walk this table,
// so an event added here is registered and unregistered alike.
const uint32_t kPromptEvents[] = {INLMSG_S2C_GUIDE_CLEAR, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_NOTIFY_GOTO_MAP};

GuidePromptList* s_pGuidePromptList = nullptr;

std::u16string PromptWide(const char* text, size_t size)
{
    std::u16string wide;
    MultiByteToWide(std::string(text, strnlen(text, size)).c_str(), wide, true);
    return wide;
}

const HUDBGStyle* PromptStyle(int32_t id)
{
    return GetHUDRes() ? GetHUDRes()->GetBGStyle(id) : nullptr;
}

} // namespace

GuideInfoGui::GuideInfoGui() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    m_Countdown.Reset();
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kPromptEvents)
        events->Register(eventId, NewDatalayerCallback(this, &GuideInfoGui::OnGameEvent));
}

GuideInfoGui::~GuideInfoGui()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPromptEvents)
            events->Unregister(eventId, this);
    // FindInstance and not GetInstance: a prompt deleted after the list is gone must not bring a
    // new list to life.
    if (GuidePromptList* list = GuidePromptList::FindInstance())
        list->Forget(this);
}

int GuideInfoGui::OnInitDialog()
{
    // The members are assigned inside the table itself, so all six lookups are done before the
    // loop tests them; the first missing one is logged with its own line and fails the dialog.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_ui.m_pIcon = dynamic_cast<CHUDSlot*>(GetChildByName("DlgGuide_Prompt_Slot")), "m_ui.m_pIcon", __LINE__},
        {m_ui.m_pInfo = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_Prompt_LblInfo")), "m_ui.m_pInfo", __LINE__},
        {m_ui.m_pTitle = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_Prompt_LblTitle")), "m_ui.m_pTitle",
         __LINE__},
        {m_ui.m_pPicSprShowBox = dynamic_cast<CHUDPicture*>(GetChildByName("DlgGuide_Prompt_PicSprShowBox")),
         "m_ui.m_pPicSprShowBox", __LINE__},
        {m_ui.m_pFrame = dynamic_cast<CHUDButton*>(GetChildByName("DlgGuide_Prompt_Btn")), "m_ui.m_pFrame", __LINE__},
        {m_ui.m_pPicSign = dynamic_cast<CHUDPicture*>(GetChildByName("DlgGuide_Prompt_PicSign")), "m_ui.m_pPicSign",
         __LINE__},
    };
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, kPromptSource, bind.line);
            return 0;
        }
    m_ui.m_pFrame->AddEventHandler(this, kPromptEventClick, [this](CHUDMessage*) { OnButton(); });
    m_ui.m_pPicSprShowBox->SetSprite(kPromptSprite);
    m_ui.m_pPicSprShowBox->ShowSprite(true);
    // Without looping the sprite runs once for each Restart in ShowGuide.
    m_ui.m_pPicSprShowBox->SetSpriteLoop(false);
    return 1;
}

int GuideInfoGui::Render(CHUDRenderMessage* message)
{
    const int drawn = CHUDDialog::Render(message);
    if (IsVisible()) {
        // The countdown is only looked at while the prompt is being drawn. Starting from 10000 ms,
        // the hint row is refilled on each frame once 2000 ms have passed, and at 0 the prompt
        // hides itself. The repeated refill does not restart the hint sprite, because Blink
        // ignores an unchanged guide.
        const int32_t left = m_Countdown.GetRemaining();
        if (left <= kBlinkTimeMs)
            GuideHintRow::Update(true);
        if (left <= 0)
            Show(false);
    }
    return drawn;
}

void GuideInfoGui::OnShow()
{
    CHUDDialog::OnShow();
}

void GuideInfoGui::OnHide()
{
    CHUDDialog::OnHide();
    if (GuidePromptList* list = GuidePromptList::FindInstance()) {
        // Reordering comes first, since Layout places the prompts by their order in the list.
        list->SinkHidden();
        list->Layout();
    }
}

// Uses the bound controls without testing them, so OnInitDialog must have succeeded. It may be
// called on a prompt that is still visible: the content is replaced and the full time starts
// again.
void GuideInfoGui::ShowGuide(uint32_t guideId, int32_t kind, const GuideTemplate& guide)
{
    m_nGuideId = int32_t(guideId);
    m_ui.m_pIcon->SetBGStyle(PromptStyle(guide.iIconId));
    m_ui.m_pTitle->SetCaption(PromptWide(guide.szTitle, sizeof(guide.szTitle)));
    m_ui.m_pInfo->SetCaption(PromptWide(guide.szBrief, sizeof(guide.szBrief)));
    m_ui.m_pPicSign->SetBGStyle(
        PromptStyle(kind == GuidePromptList::kPromptNew ? GuidePromptList::kSignNew : GuidePromptList::kSignFinished));
    Show(true);
    if (CHUDSprite* sprite = m_ui.m_pPicSprShowBox->GetSprite())
        sprite->Restart();
    m_Countdown.Start(kShowTimeMs);
}

void GuideInfoGui::OnButton()
{
    Show(false);
    // The id is -1 until a first guide has been shown; hiding does not clear it, so it can still
    // be read here.
    if (m_nGuideId < 0 || !g_pDataTemplate)
        return;
    if (const GuideTemplate* guide = g_pDataTemplate->GetGuideTemplate(uint32_t(m_nGuideId)))
        CShellNotify(INLMSG_GUIDE_SHOW_LEVEL).U32(uint32_t(guide->iType)).U32(uint32_t(m_nGuideId)).ToSelf(1);
}

uint32_t GuideInfoGui::OnGameEvent(uint32_t, IMessageReader*)
{
    Show(false);
    return 1;
}

GuidePromptList* GuidePromptList::GetInstance()
{
    if (!s_pGuidePromptList) {
        s_pGuidePromptList = new GuidePromptList();
        // The pointer is set before Create runs, so a prompt deleted there after a failed load
        // finds the list in its destructor; Forget then has nothing to remove.
        s_pGuidePromptList->Create();
        AtClientModuleUnload(&GuidePromptList::DestroyInstance);
    }
    return s_pGuidePromptList;
}

GuidePromptList* GuidePromptList::FindInstance()
{
    return s_pGuidePromptList;
}

void GuidePromptList::DestroyInstance()
{
    delete s_pGuidePromptList;
    s_pGuidePromptList = nullptr;
}

void GuidePromptList::Create()
{
    CHUDWindowManager* manager = PeekWindowManager();
    CHUDScreen* screen = manager ? manager->FindScreen(kScreenWorld) : nullptr;
    if (!screen)
        return;
    for (int32_t i = 0; i < kPromptCount; ++i) {
        auto* prompt = new GuideInfoGui();
        dialog_factory::SetFrameWork(prompt);
        // A prompt that fails to load or to join the screen is deleted here, so the list may end
        // up with fewer than three, or none.
        if (!GetFactoryMgr()->LoadDialogLayout(prompt, kPromptLayout) || !screen->AddWindow(prompt)) {
            delete prompt;
            continue;
        }
        m_Prompts.push_back(prompt);
    }
    if (m_Prompts.empty())
        return;
    m_Size = m_Prompts.front()->GetSize();
    const HUD_SIZE& screenSize = GetHUDSystem()->GetScreenSize();
    // On a 1024 by 768 screen, a prompt 300 wide gets its base at x 512 - 150 = 362 and y 768 -
    // 200 = 568.
    m_Base = HUD_POSITION(screenSize.width / 2 - m_Size.width / 2, screenSize.height - kPromptBottomOffset);
    Layout();
}

void GuidePromptList::Layout()
{
    // With a base y of 568 and a height of 60 the prompts stand at 568, 508 and 448. The index is
    // made signed first, as an unsigned product would spoil the subtraction.
    for (size_t k = 0; k < m_Prompts.size(); ++k)
        m_Prompts[k]->SetPos(HUD_POSITION(m_Base.x, int32_t(m_Base.y - int64_t(k) * m_Size.height)));
}

void GuidePromptList::SinkHidden()
{
    // One pass carries one hidden prompt to the end: with A hidden, A B C becomes B A C and then B
    // C A. The visible ones keep their order, so the oldest stays first.
    for (size_t i = 0; i + 1 < m_Prompts.size(); ++i)
        if (!m_Prompts[i]->IsVisible())
            std::swap(m_Prompts[i], m_Prompts[i + 1]);
}

void GuidePromptList::Forget(GuideInfoGui* prompt)
{
    std::erase(m_Prompts, prompt);
}

void GuidePromptList::ShowGuidePrompt(uint32_t guideId, int32_t kind)
{
    // Only the kinds 0 and 1 are accepted, and both the guide list and the templates are needed.
    if (kind < 0 || kind > kPromptFinished || !g_pGuideManage || !g_pDataTemplate)
        return;
    const GuideEntry* entry = g_pGuideManage->GetGuide(guideId);
    if (!entry)
        return;
    const GuideTemplate* guide = g_pDataTemplate->GetGuideTemplate(entry->nGuideId);
    // The entry's word after the completion state is its action flag.
    if (!guide || (kind == kPromptNew && entry->nValueB == 1) || guide->iType == DlgGuideSystem::kGuideLabels ||
        guide->iType == DlgGuideSystem::kGuideOnlineSurprise)
        return;
    // A guide that is already on screen is not shown a second time, whatever the kind, and its
    // countdown runs on.
    for (GuideInfoGui* prompt : m_Prompts)
        if (prompt->IsVisible() && prompt->GetGuideId() == int32_t(guideId))
            return;
    // Needed before front() below, which is undefined on an empty vector.
    if (m_Prompts.empty())
        return;
    auto hidden = std::find_if(m_Prompts.begin(), m_Prompts.end(), [](GuideInfoGui* p) { return !p->IsVisible(); });
    GuideInfoGui* prompt = nullptr;
    if (hidden != m_Prompts.end()) {
        prompt = *hidden;
    } else {
        // All stand: the oldest goes to the top and shows the new guide.
        prompt = m_Prompts.front();
        // The pointer is taken before the rotation: A B C becomes B C A, and prompt still means A,
        // now at the top.
        std::rotate(m_Prompts.begin(), m_Prompts.begin() + 1, m_Prompts.end());
        Layout();
    }
    prompt->ShowGuide(guideId, kind, *guide);
}
