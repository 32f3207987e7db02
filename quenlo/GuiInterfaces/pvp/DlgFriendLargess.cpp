/*
 * Queues the ids of arriving friend presents behind a notice button and runs the dialogs that
 * answer them. A server notice enters through OnEvent; a click takes the oldest id, copies its
 * record into a present dialog and removes it from the shared present store. The notice must be
 * set before Refresh, which resets the controls from it; ChooseOption then records the amount and
 * Send passes it to the server with the message. Currency changes redo the prices, and a mail
 * confirmation naming the same friend hides the dialog.
 */
#include "DlgFriendLargess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DAOFriendPresent.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "Formula.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDStyles.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "PlayerStatus.h"
#include "PvpWindowService.h"
#include "QuestTextBuilder.h"
#include "RichTextMarkup.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr const char* kPresentSource = "DlgFriendPresent";
constexpr int32_t kPresentEventClick = 107;
constexpr int32_t kPresentEventCheck = 109;
constexpr int32_t kPresentWorldScreen = 2;
constexpr int32_t kPresentSilver = 3;
constexpr int32_t kPresentValueColour = 1104;
// The friend's name in the header takes the highlight's look.
constexpr int32_t kPresentHighlightColour = 1101;
constexpr int32_t kPresentHighlightFont = 1001;
constexpr uint32_t kPresentChooseAmount = 17202;
constexpr uint32_t kPresentOpenAction = 128;
// OnMailOperate acts on this operation alone, and only when it comes with result 1.
constexpr uint32_t kPresentMailConfirm = 9;
constexpr uint32_t kPresentMailTextSize = 128;
// Notice values above this count as 1000. The curve in ExperienceFactor peaks exactly there, so a
// larger value would otherwise lower the experience again.
constexpr uint32_t kPresentValueLimit = 1000;
const uint32_t kLargessEvents[] = {INLMSG_S2C_FRIEND_LARGESS_SPRING_NOTIFY, INLMSG_S2C_PLAYER_LOGOUT};
// Only the destructor walks this list. The constructor registers the same two events by hand
// because each has its own handler, so a new event has to be added in both places.
const uint32_t kPresentEvents[] = {INLMSG_S2O_MAIL_OPERATE_RESPONSE, INLMSG_CURRENCY_NOTIFY};

// Type and parameter together pick the row. The result is null while no data template is loaded,
// and callers take null as "do nothing".
const FriendLargessTemplate* PresentRowOf(const FriendPresentNotice& notice)
{
    return g_pDataTemplate ? g_pDataTemplate->GetFriendLargess(notice.nSpringType, notice.nSpringParam) : nullptr;
}

// One of the four choices in a present row. The formula member is an id for CFormulaMgr, not an
// amount; cost is in silver and charge is shown as a percentage.
struct PresentOption {
    uint32_t cost;
    uint32_t formula;
    uint32_t charge;
};

// The default case serves option 3 and would also take any number out of range, so callers keep to
// 0-3: UpdateCosts by its loop, ChooseOption by its check.
PresentOption PresentOptionOf(const FriendLargessTemplate& row, int32_t option)
{
    switch (option) {
    case 0:
        return {row.nMoney1, row.nExp1, row.nCharge1};
    case 1:
        return {row.nMoney2, row.nExp2, row.nCharge2};
    case 2:
        return {row.nMoney3, row.nExp3, row.nCharge3};
    default:
        return {row.nMoney4, row.nExp4, row.nCharge4};
    }
}

// A text field of the present row, read within its size.
std::string PresentField(const char* field, size_t size)
{
    // A field filled to its last byte has no terminator; strnlen then stops at the field's size
    // instead of running into the next member.
    return std::string(field, strnlen(field, size));
}

std::u16string PresentWide(const std::string& utf8)
{
    std::u16string wide;
    KyvUtf8ToWide(utf8.data(), utf8.size(), wide);
    return wide;
}

std::string PresentUtf8(const std::u16string& wide)
{
    std::string utf8;
    KyvWideToUtf8(wide.data(), wide.size(), utf8);
    return utf8;
}

std::string PresentKeyUtf8(const char* key)
{
    return PresentUtf8(GetHUDString(key));
}

// Takes the style's normal-state colour from its first set. If the resources or the style are
// missing, the value with all bits set stands in, so the caller needs no check.
uint32_t PresentStyleColour(int32_t style)
{
    CHUDRes* res = GetHUDRes();
    const HUDColorStyle* colours = res ? res->GetColorStyle(style) : nullptr;
    return colours ? colours->colors[0][kStateNormal] : 0xFFFFFFFFu;
}

// One paragraph of the given elements as a whole document.
std::string PresentDocument(const std::string& elements)
{
    return GetRichMarkupOpen(3) + elements + GetRichMarkupClose(3);
}

// AppendContent adds to what the label already holds, so the old document has to go first or the
// lines would pile up at each change.
void PresentReplace(CHUDRichLabel* label, const std::string& document)
{
    label->Clear();
    label->AppendContent(document);
}

} // namespace

// ---------------------------------------------------------------------------
// DlgFriendPresent
// ---------------------------------------------------------------------------

DlgFriendPresent::DlgFriendPresent() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    // Every present dialog registers for itself, so one server message reaches all open dialogs
    // and each decides whether it is concerned.
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2O_MAIL_OPERATE_RESPONSE, NewDatalayerCallback(this, &DlgFriendPresent::OnMailOperate));
    events->Register(INLMSG_CURRENCY_NOTIFY, NewDatalayerCallback(this, &DlgFriendPresent::OnCurrency));
}

DlgFriendPresent::~DlgFriendPresent()
{
    // FindInstance can return null, unlike the use of GetInstance in the constructor; with no data
    // layer there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPresentEvents)
            events->Unregister(eventId, this);
}

// Finds the controls by their layout names and returns 0 if any is absent or of another type,
// since dynamic_cast gives null for both. Later methods lean on this: they test one pointer, such
// as m_pEdt or m_pRbl, and then use the others unchecked.
int DlgFriendPresent::OnInitDialog()
{
    auto find = [this](const char* name) { return FindChildByName(name); };
    m_pRblObject = dynamic_cast<CHUDRichLabel*>(find("DlgFriendPresent_RblObject"));
    m_pLblPayTitle = dynamic_cast<CHUDRichLabel*>(find("DlgFriendPresent_LblPayTitle"));
    m_pRbl = dynamic_cast<CHUDRichLabel*>(find("DlgFriendPresent_Rbl"));
    char name[64];
    for (int32_t i = 0; i < kOptions; ++i) {
        std::snprintf(name, sizeof(name), "DlgFriendPresent_LblPay_%d", i);
        m_pLblPay[i] = dynamic_cast<CHUDLabel*>(find(name));
        std::snprintf(name, sizeof(name), "DlgFriendPresent_RadPresent_%d", i);
        m_pRadPresent[i] = dynamic_cast<CHUDRadioButton*>(find(name));
    }
    for (int32_t i = 0; i < kMessages; ++i) {
        std::snprintf(name, sizeof(name), "DlgFriendPresent_Rad_%d", i);
        m_pRad[i] = dynamic_cast<CHUDRadioButton*>(find(name));
    }
    m_pBtnCancel = dynamic_cast<CHUDButton*>(find("DlgFriendPresent_BtnCancel"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(find("DlgFriendPresent_BtnClose"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(find("DlgFriendPresent_BtnHelp"));
    m_pBtnSend = dynamic_cast<CHUDButton*>(find("DlgFriendPresent_BtnSend"));
    m_pEdt = dynamic_cast<CHUDEditBox*>(find("DlgFriendPresent_Edt"));
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pRblObject, "m_pRblObject", __LINE__},
                 {m_pLblPayTitle, "m_pLblPayTitle", __LINE__},
                 {m_pRbl, "m_pRbl", __LINE__},
                 {m_pLblPay[0], "m_pLblPay[0]", __LINE__},
                 {m_pLblPay[1], "m_pLblPay[1]", __LINE__},
                 {m_pLblPay[2], "m_pLblPay[2]", __LINE__},
                 {m_pLblPay[3], "m_pLblPay[3]", __LINE__},
                 {m_pRadPresent[0], "m_pRadPresent[0]", __LINE__},
                 {m_pRadPresent[1], "m_pRadPresent[1]", __LINE__},
                 {m_pRadPresent[2], "m_pRadPresent[2]", __LINE__},
                 {m_pRadPresent[3], "m_pRadPresent[3]", __LINE__},
                 {m_pRad[0], "m_pRad[0]", __LINE__},
                 {m_pRad[1], "m_pRad[1]", __LINE__},
                 {m_pRad[2], "m_pRad[2]", __LINE__},
                 {m_pRad[3], "m_pRad[3]", __LINE__},
                 {m_pRad[4], "m_pRad[4]", __LINE__},
                 {m_pBtnCancel, "m_pBtnCancel", __LINE__},
                 {m_pBtnClose, "m_pBtnClose", __LINE__},
                 {m_pBtnHelp, "m_pBtnHelp", __LINE__},
                 {m_pBtnSend, "m_pBtnSend", __LINE__},
                 {m_pEdt, "m_pEdt", __LINE__}};
    // Stops at the first control that is missing and logs its member name. The handlers below are
    // attached only once all the pointers are known to be set.
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, kPresentSource, bind.line);
            return 0;
        }

    // The sender's window id gives the option: id 30002 less 30001 is option 1. An id outside the
    // four radios yields a number that ChooseOption turns away.
    for (CHUDRadioButton* radio : m_pRadPresent)
        radio->AddEventHandler(this, kPresentEventCheck, [this, radio](CHUDMessage* message) {
            // Only a radio that became checked chooses; unchecking is quiet.
            if (radio->GetCheck())
                ChooseOption(message->GetSenderID() - kFirstOptionId);
        });
    m_pBtnCancel->AddEventHandler(this, kPresentEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnClose->AddEventHandler(this, kPresentEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnHelp->AddEventHandler(this, kPresentEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnSend->AddEventHandler(this, kPresentEventClick, [this](CHUDMessage*) { Send(); });

    // The fixed parts of the two lines are fetched once and kept as UTF-8, because the markup they
    // are joined into is built in UTF-8.
    m_strTitle2[0] = PresentKeyUtf8("IDS_DLG_FRIENDPRESENT_TITLELABEL2_1");
    m_strTitle2[1] = PresentKeyUtf8("IDS_DLG_FRIENDPRESENT_TITLELABEL2_2");
    m_strTitle3[0] = PresentKeyUtf8("IDS_DLG_FRIENDPRESENT_TITLELABEL3_1");
    m_strTitle3[1] = PresentKeyUtf8("IDS_DLG_FRIENDPRESENT_TITLELABEL3_2");
    m_strTitle3[2] = PresentKeyUtf8("IDS_DLG_FRIENDPRESENT_TITLELABEL3_3");
    return 1;
}

const FriendLargessTemplate* DlgFriendPresent::PresentRow() const
{
    return PresentRowOf(m_Notice);
}

// A parabola through 0.1 at value 0. For 100 it gives (1900 - 95 + 1000) * 0.0001 = 0.2805, for
// 500 it gives 0.8125, and for 800 it gives 1.012, which the clamp cuts to 1.0.
double DlgFriendPresent::ExperienceFactor(uint32_t noticeValue)
{
    const double e = double(std::min(noticeValue, kPresentValueLimit));
    const double factor = (19.0 * e - 0.0095 * e * e + 1000.0) * 0.0001;
    return std::clamp(factor, 0.05, 1.0);
}

// With a formula value of 50000, a row factor of 0.5 and a notice value of 100, the base is 25000
// and the result 25000 * 0.2805 = 7012.5, cut to 7012.
uint64_t DlgFriendPresent::PresentExperience(double formulaValue, float expFactor, uint32_t noticeValue)
{
    // The base is the formula's value times the factor, truncated, and then
    // taken as an unsigned 32-bit number.
    const double scaled = formulaValue * double(expFactor);
    // Converting a double that int64_t cannot hold is undefined, so numbers near or past its
    // range, and NaN (the one value unequal to itself), become 0 first. The later cast keeps the
    // low 32 bits: 4294967301 would become 5.
    const int64_t base = scaled >= 9.2e18 || scaled <= -9.2e18 || scaled != scaled ? 0 : int64_t(scaled);
    return uint64_t(ExperienceFactor(noticeValue) * double(uint32_t(base)));
}

bool DlgFriendPresent::AnyOptionChecked() const
{
    return std::any_of(std::begin(m_pRadPresent), std::end(m_pRadPresent),
                       [](const CHUDRadioButton* radio) { return radio && radio->GetCheck(); });
}

// Call SetPresent first, since the row is looked up from the stored notice. Without a row the
// method returns before touching anything, and a reused dialog keeps its earlier contents.
void DlgFriendPresent::Refresh()
{
    const FriendLargessTemplate* row = PresentRow();
    if (!row || !m_pEdt)
        return;
    // Dialogs are reused, so the previous present's choices, text and selection are wiped before
    // the new row is written. The check handlers ignore a radio that becomes unchecked, so this
    // does not start a choice.
    for (CHUDRadioButton* radio : m_pRadPresent)
        radio->SetCheck(0);
    for (CHUDRadioButton* radio : m_pRad)
        radio->SetCheck(0);
    m_pEdt->SetText(std::u16string());
    m_nSelected = -1;
    m_strMessage.clear();

    SetCaption(PresentWide(PresentField(row->szLargessName, sizeof(row->szLargessName))));

    // The friend's name is another player's text: it stands in for the
    // first "%s" as plain text, escaped, never expanded or read as markup.
    const std::string desc = PresentField(row->szDesc, sizeof(row->szDesc));
    const size_t at = desc.find("%s");
    // For "Send %s a gift" the mark is at 5: "Send " is highlighted, the name follows, and the
    // rest resumes at 7, past the two characters of the mark. With no mark, find returns npos and
    // substr takes the whole text.
    std::string header = MakeQuestHighlight(desc.substr(0, at).c_str());
    if (at != std::string::npos) {
        std::string name = m_Notice.strFriendName;
        EscapeRichText(name);
        std::string element;
        WriteRichString(element, 0, name.c_str(), PresentStyleColour(kPresentHighlightColour), kPresentHighlightFont);
        header += element + MakeQuestHighlight(desc.substr(at + 2).c_str());
    }
    PresentReplace(m_pRblObject, PresentDocument(header));

    UpdateCosts(*row);

    const char* const infos[] = {row->szLargessInfo1, row->szLargessInfo2, row->szLargessInfo3, row->szLargessInfo4};
    for (int32_t i = 0; i < 4; ++i)
        m_pRad[i]->SetCaption(PresentWide(PresentField(infos[i], sizeof(row->szLargessInfo1))));
    m_pEdt->SetText(PresentWide(PresentField(row->szLargessInfo5, sizeof(row->szLargessInfo5))));
    // The first ready-made message is preselected, so a player who picks only an amount still
    // sends a text.
    m_pRad[0]->SetCheck(1);

    // No option is checked yet at this point, so WriteChargeLine just empties the line; the
    // percentage appears once ChooseOption has checked a radio.
    WriteChargeLine(row->nCharge1);
}

// Sets the prices and enables what the player can pay for, leaving all option radios unchecked and
// the cost line empty. A selection that is still affordable stays in m_nSelected, so the caller
// can restore its display through ChooseOption.
void DlgFriendPresent::UpdateCosts(const FriendLargessTemplate& row)
{
    m_pRbl->Clear();
    const uint64_t silver = GetSilverAmount();
    for (int32_t i = 0; i < kOptions; ++i) {
        const uint32_t cost = PresentOptionOf(row, i).cost;
        // Silver equal to the cost is enough: with 500 silver, costs of 100 and 500 stay enabled
        // and 1000 is disabled.
        const bool affordable = silver >= cost;
        m_pLblPay[i]->Enable(affordable);
        m_pRadPresent[i]->Enable(affordable);
        // A chosen amount the player can no longer pay is dropped, so Send asks for a new choice
        // instead of sending it.
        if (!affordable && m_nSelected == i)
            m_nSelected = -1;
        m_pRadPresent[i]->SetCheck(0);
        m_pLblPay[i]->SetCaption(FormatMoney(int64_t(cost), false, kPresentSilver));
    }
    if (!AnyOptionChecked())
        m_pLblPayTitle->Clear();
}

// Writes the percentage between the two halves of the title, "10%" for a charge of 10. With no
// option checked the line stays blank, so a radio has to be checked before the call.
void DlgFriendPresent::WriteChargeLine(uint32_t charge)
{
    m_pLblPayTitle->Clear();
    if (!AnyOptionChecked())
        return;
    const std::string chargeText = std::to_string(charge) + "%";
    PresentReplace(m_pLblPayTitle, PresentDocument(MakeQuestHighlight(m_strTitle2[0].c_str()) +
                                                   MakeQuestColoredText(chargeText.c_str(), kPresentValueColour) +
                                                   MakeQuestHighlight(m_strTitle2[1].c_str())));
}

// Runs when a radio is checked and again from OnCurrency to restore a selection. It needs a
// present row, and the range check matters because the option comes from a window id.
void DlgFriendPresent::ChooseOption(int32_t option)
{
    const FriendLargessTemplate* row = PresentRow();
    if (!row || !m_pRbl || option < 0 || option >= kOptions || m_bChoosing)
        return;
    // Checking the radio here raises its check event again.
    m_bChoosing = true;
    // Both texts stay empty if the silver is short; the line at the end is then written without
    // numbers and m_nSelected is left as it was.
    const PresentOption chosen = PresentOptionOf(*row, option);
    std::string costText, expText;
    if (GetSilverAmount() >= chosen.cost) {
        uint64_t experience = 0;
        CFormulaMgr* formulas = CFormulaMgr::GetInstance();
        // An unknown formula id, or no formula manager, leaves the experience at 0; the option can
        // still be chosen and sent.
        if (CFormula* formula = formulas ? formulas->GetFormula(chosen.formula) : nullptr)
            experience = PresentExperience(formula->Evaluate(), row->fExpFactor, m_Notice.nNoticeValue);
        costText = PresentUtf8(FormatMoney(int64_t(chosen.cost), false, kPresentSilver));
        expText = std::to_string(experience);
        // The order counts: WriteChargeLine looks for a checked radio and would leave the charge
        // blank if it ran first.
        m_pRadPresent[option]->SetCheck(1);
        WriteChargeLine(chosen.charge);
    }
    // An affordable option always has text here, since even zero experience gives "0". The test
    // therefore stands for "the player could pay".
    if (!expText.empty())
        m_nSelected = option;
    PresentReplace(m_pRbl, PresentDocument(MakeQuestHighlight(m_strTitle3[0].c_str()) +
                                           MakeQuestColoredText(costText.c_str(), kPresentValueColour) +
                                           MakeQuestHighlight(m_strTitle3[1].c_str()) +
                                           MakeQuestColoredText(expText.c_str(), kPresentValueColour) +
                                           MakeQuestHighlight(m_strTitle3[2].c_str())));
    m_bChoosing = false;
}

// Sends the present but leaves the dialog open; OnMailOperate hides it when the confirmation
// arrives. Without a chosen amount only a system message appears.
void DlgFriendPresent::Send()
{
    if (!m_pEdt)
        return;
    if (m_nSelected < 0) {
        if (CSystemMessage* messages = CSystemMessage::GetInstance())
            messages->ShowById(kPresentChooseAmount);
        return;
    }
    m_strMessage.clear();
    // The first four radios send their own caption as the message, and the fifth sends what is in
    // the edit box. If none is checked the message goes out empty.
    for (int32_t i = 0; i < 4; ++i)
        if (m_pRad[i]->GetCheck())
            m_strMessage = PresentUtf8(m_pRad[i]->GetCaption());
    if (m_pRad[4]->GetCheck())
        m_strMessage = PresentUtf8(m_pEdt->GetText());
    // The order and width of these fields are the message's layout, so they can change only
    // together with the receiver. The option goes out counted from 0.
    CShellRequest(INLMSG_C2GS_FRIEND_LARGESS_REQUEST)
        .Text(m_strMessage.c_str())
        .Text(m_Notice.strFriendName.c_str())
        .U32(uint32_t(m_Notice.nSpringType))
        .U32(uint32_t(m_Notice.nSpringParam))
        .U32(uint32_t(m_nSelected))
        .U32(m_Notice.nFriendId)
        .U32(m_Notice.nNoticeValue)
        .ToServer(1);
}

void DlgFriendPresent::ShowHelp()
{
    int32_t topic = 0;
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

// The reads follow the message's order: operation, result, text. The text holds a friend id in
// decimal digits, and comparing it with the notice makes only the dialogs for that friend close,
// while the others stay up.
uint32_t DlgFriendPresent::OnMailOperate(uint32_t, IMessageReader* reader)
{
    if (!reader)
        return 1;
    const uint32_t operation = reader->ReadBits(32);
    const uint32_t result = reader->ReadBits(32);
    char text[kPresentMailTextSize] = {};
    reader->ReadString(text, sizeof(text));
    // Makes sure strtoll finds an end within the buffer even if the string filled it.
    text[sizeof(text) - 1] = 0;
    if (operation == kPresentMailConfirm && result == 1 &&
        uint32_t(std::strtoll(text, nullptr, 10)) == m_Notice.nFriendId)
        Show(false);
    return 1;
}

// UpdateCosts comes first because it unchecks the radios and drops a selection that became too
// dear. If one is left, ChooseOption checks it again and rewrites both lines.
uint32_t DlgFriendPresent::OnCurrency(uint32_t, IMessageReader*)
{
    const FriendLargessTemplate* row = PresentRow();
    if (!row || !m_pRbl)
        return 1;
    UpdateCosts(*row);
    if (m_nSelected >= 0)
        ChooseOption(m_nSelected);
    return 1;
}

// ---------------------------------------------------------------------------
// DlgFriendLargess
// ---------------------------------------------------------------------------

namespace {

// Keeps no state and asks the window global at each call, so it can stay installed while the
// notice window comes and goes.
class CPvpWindowService final : public IPvpWindowService {
public:
    bool HasFriendLargess() override { return g_pDlgFriendLargess != nullptr; }
    bool IsAnyPresentWindowShown() override
    {
        return g_pDlgFriendLargess && g_pDlgFriendLargess->IsAnyPresentWindowShown();
    }
};

CPvpWindowService g_PvpWindowService;

} // namespace

void BindPvpWindows()
{
    SetPvpWindowService(&g_PvpWindowService);
}

void UnbindPvpWindows()
{
    // Clears the service only if it is still this one, so a service installed later by someone
    // else is left in place.
    if (GetPvpWindowService() == &g_PvpWindowService)
        SetPvpWindowService(nullptr);
}

DlgFriendLargess::DlgFriendLargess() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgFriendLargess, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kLargessEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgFriendLargess::OnEvent));
}

DlgFriendLargess::~DlgFriendLargess()
{
    // The global is cleared only if it still points here, so destroying this window cannot wipe
    // another instance's claim.
    if (g_pDlgFriendLargess == this)
        g_pDlgFriendLargess = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kLargessEvents)
            events->Unregister(eventId, this);
    // The present dialogs belong to the world screen, which deletes them.
}

int DlgFriendLargess::OnInitDialog()
{
    m_pBtn = dynamic_cast<CHUDButton*>(FindChildByName("DlgFriendPresent_Btn_Btn"));
    m_pPicSprShowBox = FindChildByName("DlgFriendPresent_Btn_PicSprShowBox");
    // Both pointers are reset together, so a set m_pBtn means the whole setup succeeded.
    // OpenOldestPresent and OnEvent rely on that and test only the button.
    if (!m_pBtn || !m_pPicSprShowBox) {
        m_pBtn = nullptr;
        m_pPicSprShowBox = nullptr;
        return 0;
    }
    m_pPicSprShowBox->SetSprite(kSprite);
    m_pBtn->AddEventHandler(this, kPresentEventClick, [this](CHUDMessage*) { OpenOldestPresent(); });
    return 1;
}

// Gives the button the icon of the notice's row and shows the window; a notice without a row
// changes nothing. Callers check m_pBtn beforehand.
void DlgFriendLargess::ShowNoticeIcon(const FriendPresentNotice& notice)
{
    const FriendLargessTemplate* row = PresentRowOf(notice);
    if (!row)
        return;
    m_pBtn->SetBGStyle(GetHUDRes() ? GetHUDRes()->GetBGStyle(row->iIconId) : nullptr);
    Show(true);
}

// Returns the first hidden dialog, or builds one if all are in use. Null means the world screen
// was not found or the new dialog failed to load or be added.
DlgFriendPresent* DlgFriendLargess::ObtainPresentDialog()
{
    for (DlgFriendPresent* present : m_Presents)
        if (!present->IsVisible())
            return present;
    CHUDScreen* screen = GetWindowManager()->FindScreen(kPresentWorldScreen);
    if (!screen)
        return nullptr;
    auto* present = new DlgFriendPresent();
    // The layout loads before the screen gets the dialog. Until AddWindow succeeds the dialog
    // belongs to this method, so either failure deletes it and m_Presents never lists it.
    if (!GetFactoryMgr()->LoadDialogLayout(present, DlgFriendPresent::kLayout) || !screen->AddWindow(present)) {
        delete present;
        return nullptr;
    }
    m_Presents.push_back(present);
    return present;
}

void DlgFriendLargess::OpenOldestPresent()
{
    if (!m_pBtn || IsActionBlocked(kPresentOpenAction, true) || !g_pFriendLargess)
        return;
    if (m_Pending.empty())
        return;
    const uint32_t id = m_Pending.front();
    // The id leaves the queue before its record is looked up, so one whose record has gone is used
    // up by this click and cannot block those behind it.
    m_Pending.pop_front();
    const FRIEND_PRESENT* pending = g_pFriendLargess->GetPresentSender(id);
    if (!pending)
        return;
    // The record belongs to the present store, so what the dialog needs is copied out here, before
    // RemovePresent below drops the entry.
    const FriendPresentNotice notice{pending->strSenderName, pending->nSenderId, int32_t(pending->nTriggerType),
                                     int32_t(pending->nTriggerParam), pending->nNoticeValue};
    ShowNoticeIcon(notice);
    if (DlgFriendPresent* present = ObtainPresentDialog()) {
        present->SetPresent(notice);
        present->Refresh();
        present->Show(true);
    }
    // The button stays up while the store still holds presents and hides with the last one.
    g_pFriendLargess->RemovePresent(id);
    if (g_pFriendLargess->IsEmpty())
        Show(false);
}

void DlgFriendLargess::CloseAllNotices()
{
    CHUDScreen* screen = GetWindowManager()->FindScreen(kPresentWorldScreen);
    std::vector<DlgFriendPresent*> presents;
    // The member list is emptied before any dialog is destroyed, so nothing that asks for the open
    // dialogs meanwhile can reach a deleted one.
    presents.swap(m_Presents);
    for (DlgFriendPresent* present : presents) {
        if (screen)
            screen->RemoveWindow(present, true);
        else
            delete present;
    }
}

bool DlgFriendLargess::IsAnyPresentWindowShown() const
{
    return std::any_of(m_Presents.begin(), m_Presents.end(),
                       [](const DlgFriendPresent* present) { return present->IsVisible(); });
}

uint32_t DlgFriendLargess::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    // Logout is handled before the checks below because it needs neither data nor a reader, and
    // the cleanup must happen regardless.
    if (eventId == INLMSG_S2C_PLAYER_LOGOUT) {
        m_Pending.clear();
        CloseAllNotices();
        Show(false);
        return 1;
    }
    if (!g_pDataTemplate || !g_pFriendLargess || !m_pBtn || !reader)
        return 1;
    const uint32_t id = reader->ReadBits(32);
    const FRIEND_PRESENT* pending = g_pFriendLargess->GetPresentSender(id);
    if (!pending)
        return 1;
    // Only ids with a record in the store are queued. The queue keeps the bare id, and
    // OpenOldestPresent looks the record up again on the click.
    m_Pending.push_back(id);
    ShowNoticeIcon({pending->strSenderName, pending->nSenderId, int32_t(pending->nTriggerType),
                    int32_t(pending->nTriggerParam), pending->nNoticeValue});
    return 1;
}
