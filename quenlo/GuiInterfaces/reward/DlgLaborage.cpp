/*
 * Builds and drives a window with a weekly and a daily salary half, both fed from the global
 * salary spec and the player's character data. Toggle asks the server for the figures; the window
 * opens when the answer arrives in OnGameEvent, which calls Refresh before showing it. Refresh
 * sets the two collect buttons and rebuilds both explanations from scratch, while OnCollect checks
 * the state again before it sends a claim. The helpers at the top turn string-table texts into
 * coloured rich-text paragraphs and read player fields as 0 when there is no player.
 */
#include "DlgLaborage.h"

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGrowAssist.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "HUDStringTable.h"
#include "HUDStyles.h"
#include "InlMsg.h"
#include "KyvClientShell.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "LaborageSpec.h"
#include "RewardTips.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kLaborageEventClick = 107;
constexpr int32_t kLaborageKeyEscape = 27;
// Inclusive limit: the weekly salary is open from level 30 on.
constexpr int32_t kLaborageWeeklyLevel = 30;
constexpr uint32_t kLaborageWeeklyPoints = 3000;
// Exclusive limit, unlike the weekly one: level 19 is still too low and level 20 is the first that
// earns a daily salary.
constexpr int32_t kLaborageDailyLevel = 19;
constexpr uint32_t kLaborageDailyPointsFull = 2000;
// Compared with the salary waiting to be collected, not with the money the player carries.
constexpr uint32_t kLaborageDailyMoneyFull = 10000000;
constexpr int32_t kLaborageFont = 1029;
constexpr int32_t kLaborageFontWarn = 1034;
constexpr int32_t kLaborageGrey = 10109;
constexpr int32_t kLaborageGood = 10110;
constexpr int32_t kLaborageShown = 10111;
constexpr int32_t kLaborageWarn = 10112;
constexpr size_t kLaborageLineBytes = 511;
constexpr uint32_t kLaborageMessageNoInfo = 18950;
constexpr uint32_t kLaborageMessageDead = 18952;
// The one message box answer that lets a collection go on; any other result counts as a refusal.
constexpr int32_t kLaborageAnswerYes = 2;

const uint32_t kLaborageEvents[] = {INLMSG_CLIENT_LABORAGE_INFO_RESPONSE, INLMSG_S2C_PLAYER_LOGIN};
// Indexed by the result of LaborageNobleTier, so the order must follow the tiers 0, 1 and 2.
const char* const kLaborageNobleKeys[3] = {"IDS_DLGLABORAGE_NOBLE1", "IDS_DLGLABORAGE_NOBLE2", "IDS_DLGLABORAGE_NOBLE3"};

const CHAR_DATA* LaboragePlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Without a player the value is 0, so a level reads as too low for either salary and a noble level
// falls into tier 0.
int32_t LaborageValue(uint32_t CHAR_DATA::*field)
{
    const CHAR_DATA* player = LaboragePlayer();
    return player ? int32_t(player->*field) : 0;
}

// 0, 1 or 2: the noble tier of the player.
int32_t LaborageNobleTier()
{
    const int32_t noble = LaborageValue(&CHAR_DATA::nNobleLevel);
    // Levels up to 1 share tier 0, level 2 is tier 1, and 3 or more is tier 2, so the result
    // always fits the three noble keys.
    return noble <= 1 ? 0 : noble == 2 ? 1 : 2;
}

uint32_t LaborageColour(int32_t style)
{
    CHUDRes* res = GetHUDRes();
    const HUDColorStyle* found = res ? res->GetColorStyle(style) : nullptr;
    // An unknown style or missing resources give a value with all bits set, so the text still gets
    // a colour.
    return found ? found->colors[0][0] : 0xFFFFFFFF;
}

std::string LaborageUtf8(const std::u16string& wide)
{
    std::string utf8;
    KyvWideToUtf8(wide.data(), wide.size(), utf8);
    // At most 511 bytes, never a broken character.
    if (utf8.size() > kLaborageLineBytes) {
        size_t cut = kLaborageLineBytes;
        // The byte at cut is the first one to be dropped. While it is a continuation byte the
        // character began earlier, so cut moves back to its lead byte. For a three-byte character
        // at 510 to 512, byte 511 is a continuation, cut becomes 510 and the whole character goes.
        while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    return utf8;
}

// Looks up the text by key and fills in the arguments. Without arguments the text skips FormatW
// and is taken as it stands. Either way the result is UTF-8 of at most 511 bytes, because it
// passes through LaborageUtf8.
template <typename... Args>
std::string LaborageText(const char* key, const Args&... args)
{
    std::u16string wide;
    if constexpr (sizeof...(Args) == 0)
        wide = GetHUDString(key);
    else
        FormatW(wide, GetHUDString(key).c_str(), args...);
    return LaborageUtf8(wide);
}

std::string LaborageString(const std::string& utf8, int32_t colourStyle, int32_t font)
{
    // The text is escaped before it is put into the element, so markup characters in it show as
    // text and cannot break the document. The length cut came earlier, so escaping may make the
    // string longer than 511 bytes but cannot be cut in half.
    std::string escaped = utf8;
    EscapeRichText(escaped);
    std::string element;
    WriteRichString(element, 0, escaped.c_str(), LaborageColour(colourStyle), font);
    return element;
}

// Level 2 markup wraps one paragraph; the text builders open and close level 1 around all of their
// paragraphs.
std::string LaborageParagraph(const std::string& elements)
{
    return GetRichMarkupOpen(2) + elements + GetRichMarkupClose(2);
}

std::u16string LaborageMoney(int64_t amount)
{
    return FormatMoney(amount, true, 0);
}

} // namespace

DlgLaborage::DlgLaborage() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgLaborage, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kLaborageEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgLaborage::OnGameEvent));
}

// The global is cleared only while it still points to this window, so a newer instance that has
// taken it over keeps it. The events registered in the constructor are taken back here, since
// their callbacks hold this object; FindInstance may give null, and then there is nothing to
// unregister from.
DlgLaborage::~DlgLaborage()
{
    if (g_pDlgLaborage == this)
        g_pDlgLaborage = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kLaborageEvents)
            events->Unregister(eventId, this);
}

namespace {

// Finds a child by name and checks its type in one step: a missing child and one of the wrong
// class both leave the slot null, log the member with the caller's line, and return false.
template <typename T>
bool LaborageBind(CHUDDialog* dialog, T*& slot, const char* name, const char* member, int line)
{
    slot = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!slot)
        LogLoadControlFailed(member, "DlgLaborage", line);
    return slot != nullptr;
}

} // namespace

int DlgLaborage::OnInitDialog()
{
    // The chain stops at the first control that fails, so one failure is logged and the slots
    // after it stay null. Returning 0 here also means that no handler is attached to a half-bound
    // window.
    if (!LaborageBind(this, m_ui.pBtnWeekLaborage, "DlgSalary_BtnWeek", "m_ui.pBtnWeekLaborage", __LINE__) ||
        !LaborageBind(this, m_ui.pBtnDayLaborage, "DlgSalary_BtnDaily", "m_ui.pBtnDayLaborage", __LINE__) ||
        !LaborageBind(this, m_ui.pWeekTitleLabel, "DlgSalary_LblWeekTitle", "m_ui.pWeekTitleLabel", __LINE__) ||
        !LaborageBind(this, m_ui.pDayTitleLabel, "DlgSalary_LblDailyTitle", "m_ui.pDayTitleLabel", __LINE__) ||
        !LaborageBind(this, m_ui.pWeekLaborageRL, "DlgSalary_RblWeek", "m_ui.pWeekLaborageRL", __LINE__) ||
        !LaborageBind(this, m_ui.pDayLaborageRL, "DlgSalary_RblDaily", "m_ui.pDayLaborageRL", __LINE__) ||
        !LaborageBind(this, m_ui.pBtnGrowAssist, "DlgSalary_BtnGuide", "m_ui.pBtnGrowAssist", __LINE__) ||
        !LaborageBind(this, m_ui.m_pBtnClose, "DlgSalary_BtnClose", "m_ui.m_pBtnClose", __LINE__))
        return 0;
    m_ui.pBtnWeekLaborage->SetCaption(GetHUDString("IDS_DLGLABORAGE_BTN"));
    m_ui.pBtnDayLaborage->SetCaption(GetHUDString("IDS_DLGLABORAGE_BTN"));
    m_ui.pWeekTitleLabel->SetCaption(GetHUDString("IDS_DLGLABORAGE_WEEK"));
    m_ui.pDayTitleLabel->SetCaption(GetHUDString("IDS_DLGLABORAGE_DAY"));
    m_ui.pBtnWeekLaborage->AddEventHandler(this, kLaborageEventClick, [this](CHUDMessage*) { OnCollect(kWeekly); });
    m_ui.pBtnDayLaborage->AddEventHandler(this, kLaborageEventClick, [this](CHUDMessage*) { OnCollect(kDaily); });
    m_ui.pBtnGrowAssist->AddEventHandler(this, kLaborageEventClick,
                                         [](CHUDMessage*) { OpenGrowAssistRecord(kGrowAssistRecord); });
    m_ui.m_pBtnClose->AddEventHandler(this, kLaborageEventClick, [this](CHUDMessage*) { Show(false); });
    return 1;
}

void DlgLaborage::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kLaborageKeyEscape) {
        Show(false);
        // Recording this dialog as the handler marks the key as consumed; the base class does not
        // see Escape.
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// The header declares that this window draws nothing while hidden, so this early return and that
// declaration have to stay in step.
int DlgLaborage::Render(CHUDRenderMessage* message)
{
    return IsVisible() ? CHUDDialog::Render(message) : 0;
}

// Returns 1 for the events it knows, even when an answer leaves the window as it was, and 0 for
// others. An answer without a set first bit is ignored by the window. Login hides a window left
// from the previous session.
uint32_t DlgLaborage::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_CLIENT_LABORAGE_INFO_RESPONSE: {
        // The size is compared with the read position first, so an answer without any payload
        // counts as not meant for the window instead of being read past its end.
        const bool forWindow = reader && reader->Size() > reader->Tell() && reader->ReadBits(1) != 0;
        if (!forWindow)
            return 1;
        // A factor of 0 means that the figures are not there yet. Both must be set, otherwise an
        // open window is closed rather than left with stale numbers. Refresh runs before Show so
        // that the window appears with its new content.
        if (g_pLaborageSpec && g_pLaborageSpec->m_fDailyFactor != 0.0f && g_pLaborageSpec->m_fWeeklyFactor != 0.0f) {
            Refresh();
            Show(true);
        } else if (IsVisible()) {
            Show(false);
        }
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGIN:
        Show(false);
        return 1;
    default:
        return 0;
    }
}

void DlgLaborage::Toggle()
{
    if (IsVisible()) {
        Show(false);
        return;
    }
    // The set bit asks for the window. Nothing is shown here: opening waits for the answer handled
    // in OnGameEvent.
    CShellRequest(INLMSG_CLIENT_LABORAGE_INFO_REQUEST).Bits(1, 1).ToServer(0);
}

// Builds the conditions, the points of last week and this week, the three noble lines with the
// player's own tier highlighted, and one closing line. That closing line names the first obstacle
// found: level, then points, then a salary that is not open; with none of these it gives the
// amount. Without a spec the result is an empty string.
std::string DlgLaborage::BuildWeeklyText() const
{
    const CLaborageSpec* spec = g_pLaborageSpec;
    if (!spec)
        return std::string();
    const int32_t level = LaborageValue(&CHAR_DATA::nLevel);
    const int32_t tier = LaborageNobleTier();
    const uint32_t lastWeek = spec->m_nLastWeekPoints;
    std::string text = GetRichMarkupOpen(1);
    text += LaborageParagraph(LaborageString(LaborageText("IDS_DLGLABORAGE_WEEK_CONDITION_1"), kLaborageGrey, kLaborageFont));
    text += LaborageParagraph(LaborageString(LaborageText("IDS_DLGLABORAGE_WEEK_CONDITION_2"), kLaborageGrey, kLaborageFont));
    text += LaborageParagraph(LaborageString(LaborageText("IDS_DLGLABORAGE_WEEK_FRONT", lastWeek),
                                             lastWeek < kLaborageWeeklyPoints ? kLaborageWarn : kLaborageGood,
                                             kLaborageFont));
    text += LaborageParagraph(
        LaborageString(LaborageText("IDS_DLGLABORAGE_WEEK_CURRENT", spec->m_nThisWeekPoints), kLaborageShown, kLaborageFont));
    for (int32_t i = 0; i < 3; ++i)
        text += LaborageParagraph(
            LaborageString(LaborageText(kLaborageNobleKeys[i]), i == tier ? kLaborageShown : kLaborageGrey, kLaborageFont));
    // The salary getters are called through a non-const pointer, so the spec is cast although this
    // method itself changes nothing in it.
    auto* mutableSpec = const_cast<CLaborageSpec*>(spec);
    const int64_t amount = mutableSpec->GetWeeklySalaryWithNoble() + mutableSpec->GetWeeklySalary();
    // The tests match those in Refresh, so the text and the button agree. At level 35 with 2999
    // points the lack line shows; with 3000 points the amount shows, worded by whether the weekly
    // salary is open.
    if (level < kLaborageWeeklyLevel)
        text += LaborageParagraph(LaborageString(LaborageText("IDS_DLGLABORAGE_LEVEL"), kLaborageWarn, kLaborageFontWarn));
    else if (lastWeek < kLaborageWeeklyPoints)
        text += LaborageParagraph(LaborageString(LaborageText("IDS_DLGLABORAGE_LACk"), kLaborageWarn, kLaborageFontWarn));
    else if (!spec->m_nWeeklyOpen)
        text += LaborageParagraph(
            LaborageString(LaborageText("IDS_DLGLABORAGE_FILL_NEXT", LaborageMoney(amount)), kLaborageShown, kLaborageFont));
    else
        text += LaborageParagraph(
            LaborageString(LaborageText("IDS_DLGLABORAGE_FILL", LaborageMoney(amount)), kLaborageShown, kLaborageFont));
    return text + GetRichMarkupClose(1);
}

// Builds the daily explanation: conditions, today's points, one line on the present state, and the
// total waiting. The state line takes the first case that fits, in the order level, full money,
// full points, normal progress, so a low level hides the other reasons. Without a spec the result
// is empty.
std::string DlgLaborage::BuildDailyText() const
{
    CLaborageSpec* spec = g_pLaborageSpec;
    if (!spec)
        return std::string();
    const int32_t level = LaborageValue(&CHAR_DATA::nLevel);
    const uint32_t today = spec->m_nTodayPoints;
    const uint32_t total = spec->m_nPendingSalary;
    std::string text = GetRichMarkupOpen(1);
    text += LaborageParagraph(LaborageString(LaborageText("IDS_DLGLABORAGE_DAY_CONDITION"), kLaborageGrey, kLaborageFont));
    text += LaborageParagraph(LaborageString(LaborageText("IDS_DLGLABORAGE_DAY_GET"), kLaborageGrey, kLaborageFont));
    // Fewer than 100 points today is shown as a warning, because the progress line below counts in
    // steps of 100.
    text += LaborageParagraph(LaborageString(LaborageText("IDS_DLGLABORAGE_DAY_TIME", today),
                                             today > 99 ? kLaborageShown : kLaborageWarn, kLaborageFont));
    if (level <= kLaborageDailyLevel) {
        text += LaborageParagraph(
            LaborageString(LaborageText("IDS_DLGLABORAGE_DAY_KEEP_LESS20"), kLaborageWarn, kLaborageFont));
    } else if (total >= kLaborageDailyMoneyFull) {
        text += LaborageParagraph(LaborageString(LaborageText("IDS_DLGLABORAGE_MONEY_FULL"), kLaborageWarn, kLaborageFontWarn));
    } else if (today >= kLaborageDailyPointsFull) {
        text += LaborageParagraph(
            LaborageString(LaborageText("IDS_DLGLABORAGE_ACTIVITY_FULL"), kLaborageWarn, kLaborageFontWarn));
    } else {
        const CHAR_DATA* player = LaboragePlayer();
        const int64_t a = spec->GetDailySalary(player, 1);
        const int64_t b = spec->GetDailySalaryWithBonus(player, 1);
        const std::u16string tier = GetHUDString(kLaborageNobleKeys[LaborageNobleTier()]);
        std::string line = LaborageString(LaborageText("IDS_DLGLABORAGE_DAY_KEEP_1"), kLaborageShown, kLaborageFont);
        // Points still missing to the next full hundred: 250 today gives 50. On an exact hundred
        // such as 200 it gives 100, a whole new step, and never 0.
        line += LaborageString(LaborageText("IDS_DLGLABORAGE_DAY_KEEP_2", uint32_t(100 - today % 100)), kLaborageWarn,
                               kLaborageFont);
        // Below noble level 2 the text has one amount; from level 2 on it also takes the bonus
        // amount. The argument order has to match the placeholders of each text.
        if (LaborageValue(&CHAR_DATA::nNobleLevel) < 2)
            line += LaborageString(LaborageText("IDS_DLGLABORAGE_DAY_KEEP_GET_1", LaborageMoney(a), tier),
                                   kLaborageShown, kLaborageFont);
        else
            line += LaborageString(LaborageText("IDS_DLGLABORAGE_DAY_KEEP_GET", LaborageMoney(a), LaborageMoney(b), tier),
                                   kLaborageShown, kLaborageFont);
        text += LaborageParagraph(line);
    }
    text += LaborageParagraph(
        LaborageString(LaborageText("IDS_DLGLABORAGE_DAY_TOTAL", LaborageMoney(int64_t(total))), kLaborageShown, kLaborageFont));
    return text + GetRichMarkupClose(1);
}

// Brings buttons, texts and tips in line with the spec and the player. Without a spec everything
// stays as it was. It does not show the window, so the caller decides on that.
void DlgLaborage::Refresh()
{
    CLaborageSpec* spec = g_pLaborageSpec;
    if (!spec)
        return;
    const int32_t level = LaborageValue(&CHAR_DATA::nLevel);
    const bool weeklyReached = level >= kLaborageWeeklyLevel && spec->m_nLastWeekPoints >= kLaborageWeeklyPoints;
    // The weekly button has three states. Level or points too low: normal caption, disabled. Both
    // reached but not open: finished caption, disabled. Both reached and open: normal caption,
    // enabled.
    const bool finished = weeklyReached && !spec->m_nWeeklyOpen;
    m_ui.pBtnWeekLaborage->SetCaption(GetHUDString(finished ? "IDS_DLGLABORAGE_BTN_FINISH" : "IDS_DLGLABORAGE_BTN"));
    m_ui.pBtnWeekLaborage->Enable(weeklyReached && spec->m_nWeeklyOpen);
    m_ui.pBtnDayLaborage->SetCaption(GetHUDString("IDS_DLGLABORAGE_BTN"));
    // A full daily salary keeps the button enabled, since only the level and a waiting amount
    // other than 0 count here.
    m_ui.pBtnDayLaborage->Enable(level > kLaborageDailyLevel && spec->m_nPendingSalary != 0);
    // AppendContent adds to what is there, so each label is cleared first or the texts would pile
    // up with every refresh.
    m_ui.pWeekLaborageRL->Clear();
    m_ui.pWeekLaborageRL->AppendContent(BuildWeeklyText());
    m_ui.pDayLaborageRL->Clear();
    m_ui.pDayLaborageRL->AppendContent(BuildDailyText());
    const int32_t noble = LaborageValue(&CHAR_DATA::nNobleLevel);
    for (CHUDButton* button : {m_ui.pBtnWeekLaborage, m_ui.pBtnDayLaborage})
        button->SetTips(tips::CreateNobleTierTip(noble), true);
}

// Sends the claim for one kind after three checks: the figures must be known, a full purse needs
// the player's consent, and the player must be alive. The button states set by Refresh are not
// consulted.
void DlgLaborage::OnCollect(int32_t kind)
{
    CLaborageSpec* spec = g_pLaborageSpec;
    // A missing spec is turned into rate 0, so the return below also covers a null spec and the
    // later uses can rely on it.
    const float rate = !spec ? 0.0f : kind == kWeekly ? spec->m_fWeeklyFactor : spec->m_fDailyFactor;
    if (rate == 0.0f) {
        CSystemMessage::GetInstance()->ShowById(kLaborageMessageNoInfo);
        return;
    }
    // The question is asked only when IsMoneyFull reports true for this kind; the short circuit
    // skips the box otherwise.
    if (spec->IsMoneyFull(kind) &&
        CHUDMessageBox::Show(GetHUDString("IDS_DLGLABORAGE_FULL"), GetEmptyHUDText(), 6) != kLaborageAnswerYes)
        return;
    // This check follows the question, so it sees the player's state after the answer and not from
    // before the box opened.
    const CKyvClientShell* shell = CKyvClientShell::GetInstance();
    if (shell && shell->IsPlayerDead(false)) {
        CSystemMessage::GetInstance()->ShowById(kLaborageMessageDead);
        return;
    }
    CShellRequest(INLMSG_CLIENT_GET_LABORAGE_REQUEST).U32(uint32_t(kind)).ToServer(0);
}
