/*
 * Binds a rights dialog's controls by prefixed name and moves storehouse rights between a table
 * indexed by post and the on-screen rows. Fill writes the table into the boxes and row panels, a
 * click on a box enables or disables its panel, and Send reads the same controls back, both ways
 * going through kPostOf. OnInitDialog has to succeed first: until then Fill, ClearRows,
 * UpdateLeaderControls and Send return at once.
 */
#include "GangRightsDialog.h"

#include <string>

#include "CharSelRecords.h"
#include "GameActions.h"
#include "GangStorageDAO.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kRightsEventClick = 107;
constexpr int32_t kRightsEventCheck = 109;

} // namespace

GangRightsDialog::GangRightsDialog() : CHUDDialog(nullptr, -1, HUD_RECT()) {}

int GangRightsDialog::OnInitDialog()
{
    const std::string prefix = Prefix();
    auto find = [this, &prefix](const char* suffix) { return FindChildByName((prefix + suffix).c_str()); };
    auto fail = [this](const char* member, int line) {
        LogLoadControlFailed(member, SourceFile(), line);
        return 0;
    };
    if (!(m_pFrm = find("_Frm")))
        return fail("m_pFrm", __LINE__);
    if (!(m_pFrm2 = find("_Frm2")))
        return fail("m_pFrm2", __LINE__);
    if (!(m_pLbl = dynamic_cast<CHUDLabel*>(find("_Lbl"))))
        return fail("m_pLbl", __LINE__);
    if (!(m_pBtnClose = dynamic_cast<CHUDButton*>(find("_Btn"))))
        return fail("m_pBtnClose", __LINE__);
    // The holders only mark places: each row panel made by CreateRow further down takes the
    // position of its holder.
    if (!LoadControlArray(this, m_pHolders, (prefix + "_Bnk%d").c_str(), 0, kRows - 1))
        return 0;
    CHUDWindow* checks[kRows] = {};
    if (!LoadControlArray(this, checks, (prefix + "_Chk%d").c_str(), 0, kRows - 1))
        return 0;
    for (int32_t i = 0; i < kRows; ++i)
        if (!(m_pChk[i] = dynamic_cast<CHUDCheckBox*>(checks[i])))
            return fail("m_pChk", __LINE__);
    m_pBtnOK = dynamic_cast<CHUDButton*>(find("_BtnOK"));
    if (!m_pBtnOK)
        return fail("m_pBtnOK", __LINE__);
    // Kept in a local until all handlers are attached, because Bound() tests m_pBtnCancel. An
    // earlier failure therefore leaves the dialog unbound.
    CHUDButton* cancel = dynamic_cast<CHUDButton*>(find("_BtnCancel"));
    if (!cancel)
        return fail("m_pBtnCancel", __LINE__);
    for (int32_t i = 0; i < kRows; ++i) {
        if (!(m_pRows[i] = CreateRow()))
            return fail("m_pRows", __LINE__);
        m_pRows[i]->SetPos(m_pHolders[i]->GetPos());
        m_pChk[i]->AddEventHandler(this, kRightsEventCheck, [this](CHUDMessage* message) { OnCheck(message); });
    }
    m_pBtnOK->AddEventHandler(this, kRightsEventClick, [this](CHUDMessage*) { Send(); });
    cancel->AddEventHandler(this, kRightsEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnClose->AddEventHandler(this, kRightsEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnCancel = cancel;
    return 1;
}

void GangRightsDialog::OnShow()
{
    // No show sound and no show event: only the leader may change rights.
    UpdateLeaderControls();
}

void GangRightsDialog::UpdateLeaderControls()
{
    if (!Bound())
        return;
    const bool leader = IsGangLeader();
    for (CHUDCheckBox* check : m_pChk)
        check->Enable(leader);
    m_pBtnOK->Enable(leader);
}

void GangRightsDialog::OnCheck(CHUDMessage* message)
{
    // An array of CHUDCheckBox pointers can't be passed as an array of CHUDWindow pointers, so the
    // boxes are copied into one of the base type.
    CHUDWindow* checks[kRows] = {};
    for (int32_t i = 0; i < kRows; ++i)
        checks[i] = m_pChk[i];
    const int32_t row = FindControlIndexById(checks, kRows, message->GetSenderID());
    if (row >= 0)
        m_pRows[row]->Enable(m_pChk[row]->GetCheck() != 0);
}

void GangRightsDialog::Fill(const GANG_STORE_RIGHT* rights)
{
    if (!Bound() || !rights)
        return;
    for (int32_t i = 0; i < kRows; ++i) {
        // The table is indexed by post, not by row: row 0 reads rights[2] and row 5 reads
        // rights[0], so it must hold at least seven entries. A quota of -1 marks a post without
        // the right.
        const GANG_STORE_RIGHT& right = rights[kPostOf[i]];
        if (right.nValueB == -1) {
            m_pChk[i]->SetCheck(0);
            m_pRows[i]->Clear();
        } else {
            m_pChk[i]->SetCheck(1);
            m_pRows[i]->SetDevotion(right.nValueA);
            m_pRows[i]->SetQuota(right.nValueB);
        }
        m_pRows[i]->Enable(m_pChk[i]->GetCheck() != 0);
    }
}

void GangRightsDialog::ClearRows()
{
    if (!Bound())
        return;
    for (int32_t i = 0; i < kRows; ++i) {
        m_pChk[i]->SetCheck(0);
        m_pRows[i]->Clear();
    }
}

void GangRightsDialog::Send()
{
    if (!Bound())
        return;
    // Unchecked rows are sent too, with -1 for both values, the mark Fill reads as no right. With
    // the last box clear, the last call is SendRow(0, -1, -1).
    for (int32_t i = 0; i < kRows; ++i) {
        if (m_pChk[i]->GetCheck())
            SendRow(kPostOf[i], m_pRows[i]->GetDevotion(), m_pRows[i]->GetQuota());
        else
            SendRow(kPostOf[i], -1, -1);
    }
    Show(false);
}
