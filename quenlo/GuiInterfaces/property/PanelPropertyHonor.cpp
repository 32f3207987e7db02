/*
 * Copies the glory block held by g_pHonorSpec into a row of labels. The constructor registers
 * OnEvent for the glory notice and OnInitPanel finds the labels by name. Each notice then runs
 * Refresh, which rereads the whole block instead of taking anything from the message. The name
 * table, the label array and the array of figures share one index, so their order must stay the
 * same.
 */
#include "PanelPropertyHonor.h"

#include <string>

#include "Datalayer.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"
#include "HonorSpec.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "SpecPointers.h"

namespace {

// In the glory block's order; the rank (index 8) goes through its format.
const char* const kHonorFigureNames[PanelPropertyHonor::kFigureCount] = {
    "DlgProperty_PnlHonor_LblTodayKill",     "DlgProperty_PnlHonor_LblTodayHonor",
    "DlgProperty_PnlHonor_LblYesterdayKill", "DlgProperty_PnlHonor_LblYesterdayHonor",
    "DlgProperty_PnlHonor_LblThisWeekKill",  "DlgProperty_PnlHonor_LblThhisWeekHonor",
    "DlgProperty_PnlHonor_LblLastWeekKill",  "DlgProperty_PnlHonor_LblLastWeekHonor",
    "DlgProperty_PnlHonor_LblLastWeekRank",  "DlgProperty_PnlHonor_LblAmountKill",
    "DlgProperty_PnlHonor_LblHonorUsable",
};
constexpr int32_t kHonorRankFigure = 8;

} // namespace

PanelPropertyHonor::PanelPropertyHonor(CHUDDialog* parent) : CHUDPanel(parent)
{
    Datalayer::GetInstance()->Register(INLMSG_NOTIFY_CHAR_GLORY,
                                       NewDatalayerCallback(this, &PanelPropertyHonor::OnEvent));
}

PanelPropertyHonor::~PanelPropertyHonor()
{
    // The callback is bound to this panel, so it has to go before the panel does. FindInstance may
    // return null, and then there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_NOTIFY_CHAR_GLORY, this);
}

int PanelPropertyHonor::OnInitPanel()
{
    // The tab fails on the first missing control without a log line.
    for (int32_t i = 0; i < kFigureCount; ++i) {
        m_pLblFigures[i] = dynamic_cast<CHUDLabel*>(FindChildByName(kHonorFigureNames[i]));
        if (!m_pLblFigures[i])
            return 0;
    }
    m_pLblTopTitle = dynamic_cast<CHUDLabel*>(FindChildByName("DlgProperty_PnlHonor_LblTopTitle"));
    m_pLblTitle = dynamic_cast<CHUDLabel*>(FindChildByName("DlgProperty_PnlHonor_LblTitle"));
    m_pPic = FindChildByName("DlgProperty_PnlHonor_Pic");
    // The two titles and the picture must exist for the tab to load, though no text is written to
    // them here.
    return m_pLblTopTitle && m_pLblTitle && m_pPic ? 1 : 0;
}

uint32_t PanelPropertyHonor::OnEvent(uint32_t, IMessageReader*)
{
    Refresh();
    return 1;
}

void PanelPropertyHonor::Refresh()
{
    // A notice can arrive before OnInitPanel has found the labels; the first one is then still
    // null and the notice is dropped.
    if (!g_pHonorSpec || !m_pLblFigures[0])
        return;
    const GloryBlock& glory = g_pHonorSpec->m_Glory;
    // Position i here lands in the label named at position i of kHonorFigureNames, so
    // nLastWeekRank has to stay at index 8.
    const int32_t figures[kFigureCount] = {
        glory.nTodayKill,     glory.nTodayHonor,    glory.nYesterdayKill, glory.nYesterdayHonor,
        glory.nThisWeekKill,  glory.nThisWeekHonor, glory.nLastWeekKill,  glory.nLastWeekHonor,
        glory.nLastWeekRank,  glory.nTotalKill,     glory.nHonorUsable,
    };
    for (int32_t i = 0; i < kFigureCount; ++i) {
        std::u16string text;
        if (i == kHonorRankFigure)
            FormatW(text, GetHUDString("IDS_DLG_PROPERTY_HONOR_LW_RANK").c_str(), figures[i]);
        else
            FormatW(text, u"%d", figures[i]);
        m_pLblFigures[i]->SetCaption(text);
    }
}
