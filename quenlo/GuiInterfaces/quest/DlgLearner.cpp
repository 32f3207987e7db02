/*
 * Shows one teaching guide with its title, description, first check and prize button. ShowGuide
 * combines two sources: the template gives the texts and rewards, the guide manager's entry gives
 * the progress. It stores the guide id, and the two button handlers work from that id later,
 * looking the records up again instead of keeping pointers. OnInitDialog must have bound the
 * controls before ShowGuide can fill them.
 */
#include "DlgLearner.h"

#include <cstring>
#include <string>

#include "DataRecords.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "GuideManage.h"
#include "HUDButton.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "LearnerMgr.h"
#include "QuestTextBuilder.h"
#include "RichTextMarkup.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"

namespace {

constexpr int32_t kLearnerEventClick = 107;
constexpr int32_t kLearnerKeyEscape = 27;
constexpr uint8_t kLearnerActionSeen = 1;
constexpr uint8_t kLearnerActionClaim = 3;

std::string LearnerText(const char* text, size_t size)
{
    // Copies up to the terminator or the full array size, whichever comes first, so a completely
    // filled field is read without running past it.
    return std::string(text, strnlen(text, size));
}

const GuideTemplate* LearnerTemplate(uint32_t guideId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetGuideTemplate(guideId) : nullptr;
}

} // namespace

DlgLearner::DlgLearner() : CHUDDialog(nullptr, -1, HUD_RECT()) {}

DlgLearner::~DlgLearner()
{
    CLearnerMgr::Forget(this);
}

bool DlgLearner::HasPrize(const GuideTemplate& guide)
{
    // One nonzero field is enough. An item count or renown value counts even when its id is zero.
    // ShowGuide uses the result to enable the button and OnPrize to decide between claiming and
    // explaining.
    return guide.iRewardGolden || guide.iRewardGoldenTicket || guide.iRewardSilver || guide.iRewardSilverTicket ||
           guide.iRewardExp || guide.iRewardTitle || guide.iRewardHonor || guide.iRewardRenownId ||
           guide.iRewardRenownValue || guide.nRewardItemId1 || guide.nRewardItemId2 || guide.nRewardItemId3 ||
           guide.nRewardItemId4 || guide.iRewardItemCount1 || guide.iRewardItemCount2 || guide.iRewardItemCount3 ||
           guide.iRewardItemCount4;
}

int DlgLearner::OnInitDialog()
{
    // A missing control fails the window without a log line.
    if (!(m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgLearner_BtnClose"))) ||
        !(m_pBtnHelp = dynamic_cast<CHUDButton*>(GetChildByName("DlgLearner_BtnHelp"))) ||
        !(m_pFrm = dynamic_cast<CHUDFrame*>(GetChildByName("DlgLearner_Frm"))) ||
        !(m_pFrm1 = dynamic_cast<CHUDFrame*>(GetChildByName("DlgLearner_Frm1"))) ||
        !(m_pBtnReward = dynamic_cast<CHUDButton*>(GetChildByName("DlgLearner_BtnReward"))) ||
        !(m_pBtn2Guide = dynamic_cast<CHUDButton*>(GetChildByName("DlgLearner_Btn2Guild"))) ||
        !(m_pLblTitle = dynamic_cast<CHUDLabel*>(GetChildByName("DlgLearner_LblTitle"))) ||
        !(m_pRblInfo = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgLearner_RblIofo"))) ||
        !(m_pRblCheckPoint = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgLearner_RblCheckPoint"))))
        return 0;
    // Reached only when every control above was found, so the handlers and sprite calls need no
    // null tests.
    m_pBtnClose->AddEventHandler(this, kLearnerEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnReward->AddEventHandler(this, kLearnerEventClick, [this](CHUDMessage*) { OnPrize(); });
    m_pBtn2Guide->AddEventHandler(this, kLearnerEventClick, [this](CHUDMessage*) { OnGuide(); });
    // Both sprites are set up once and start hidden; ShowGuide later only switches and restarts
    // them. The prize sprite loops, while the check mark plays once.
    m_pBtnReward->SetSprite(kPrizeSprite);
    m_pBtnReward->ShowSprite(false);
    m_pBtnReward->SetSpriteLoop(true);
    m_pRblCheckPoint->SetSprite(kCheckSprite);
    m_pRblCheckPoint->ShowSprite(false);
    m_pRblCheckPoint->SetSpriteLoop(false);
    return 1;
}

void DlgLearner::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kLearnerKeyEscape) {
        Show(false);
        // Marks the key as handled by this window; the early return also keeps it from the base
        // class.
        message->m_pHandler = this;
        return;
    }
    CHUDContainer::OnKeyDown(message);
}

void DlgLearner::ShowGuide(uint32_t guideId)
{
    if (!g_pGuideManage || !g_pDataTemplate || !m_pBtnReward)
        return;
    const GuideEntry* entry = g_pGuideManage->GetGuide(guideId);
    // A guide the manager doesn't hold closes the window. The stored guide id stays as it was.
    if (!entry) {
        m_pBtnReward->Enable(false);
        m_pBtnReward->SetCaption(GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
        Show(false);
        return;
    }
    const GuideTemplate* guide = LearnerTemplate(guideId);
    if (!guide || guide->iType != DlgGuideSystem::kGuideTeaching)
        return;
    // Stored only after the entry, template and type tests pass, so a rejected call can't redirect
    // the buttons to a guide that isn't displayed.
    m_nGuideId = guideId;
    m_pLblTitle->SetCaption(std::u16string());
    // AppendContent adds to what is there, so text from the previous guide has to be cleared
    // first.
    m_pRblInfo->Clear();
    m_pRblCheckPoint->Clear();

    std::u16string title;
    MultiByteToWide(LearnerText(guide->szTitle, sizeof(guide->szTitle)).c_str(), title, true);
    m_pLblTitle->SetCaption(title);
    m_pRblInfo->AppendContent(GetRichMarkupOpen(1) + LearnerText(guide->szDesc, sizeof(guide->szDesc)) +
                              GetRichMarkupClose(1));

    // Only the first check of the entry is shown here; its done value also decides whether the
    // check mark appears, which needs exactly 1.
    const int32_t checkState = int32_t(entry->stChecks[0].nDone);
    std::string line;
    WriteGoalLine(line, 1, LearnerText(guide->szCheckDesc1, sizeof(guide->szCheckDesc1)), 0, 0, 1, checkState, 0);
    std::string doc = GetRichMarkupOpen(1) + line + GetRichMarkupClose(1);
    // Turns escaped angle brackets in the finished document back into real ones, so tags written
    // in the check description work as markup. This has to happen before the text is appended.
    ReplaceAll(doc, "&lt;", "<");
    ReplaceAll(doc, "&gt;", ">");
    m_pRblCheckPoint->AppendContent(doc);
    m_pRblCheckPoint->ShowSprite(checkState == 1);
    // Restarting plays the animation from its beginning when the same window is filled again.
    if (CHUDSprite* sprite = m_pRblCheckPoint->GetSprite())
        sprite->Restart();

    // With a prize the button is enabled in both states, because a click before completion still
    // has a use: OnPrize then shows what is left to do. Only the caption and the sprite tell the
    // states apart.
    const bool finished = entry->nState == CGuideManage::kStateFinished;
    if (HasPrize(*guide)) {
        m_pBtnReward->Enable(true);
        m_pBtnReward->SetCaption(GetHUDString(finished ? "IDS_DLG_GUIDELEVEL_BTNGETPRIZE" : "IDS_DLG_GUIDE_REWARD_BT"));
        m_pBtnReward->ShowSprite(finished);
        if (CHUDSprite* sprite = m_pBtnReward->GetSprite())
            sprite->Restart();
    } else {
        m_pBtnReward->Enable(false);
        m_pBtnReward->SetCaption(GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
    }
    // The seen action is requested even when the window then stays hidden: an entry whose flag is
    // 1 is filled in but not brought up.
    g_pGuideManage->RequestGuideAction(guideId, kLearnerActionSeen, 0);
    // The entry's word after the completion state is its action flag.
    if (entry->nValueB != 1)
        Show(true);
}

void DlgLearner::OnPrize()
{
    if (!g_pGuideManage)
        return;
    // The entry is fetched again because its state may have changed since ShowGuide ran.
    const GuideEntry* entry = g_pGuideManage->GetGuide(m_nGuideId);
    const GuideTemplate* guide = LearnerTemplate(m_nGuideId);
    if (!entry || !guide)
        return;
    // For example, an unfinished guide with iRewardExp 500 skips this branch and gets the check
    // text as a message; once finished, the same click sends the claim.
    if (!HasPrize(*guide) || entry->nState == CGuideManage::kStateFinished) {
        g_pGuideManage->RequestGuideAction(m_nGuideId, kLearnerActionClaim, 0);
        return;
    }
    const std::string check = LearnerText(guide->szCheckDesc1, sizeof(guide->szCheckDesc1));
    CSystemMessage::GetInstance()->ShowById(kCheckMessage, check.c_str());
}

void DlgLearner::OnGuide()
{
    // The guide type goes before the id, and the receiver has to read them in that order.
    CShellNotify(INLMSG_GUIDE_SHOW_LEVEL).U32(DlgGuideSystem::kGuideTeaching).U32(m_nGuideId).ToSelf(1);
}

DlgLearner* LoadLearnerDialog(const char* layout, CHUDScreen* screen)
{
    return LoadUi<DlgLearner>(layout, screen);
}
