/*
 * Turns the server's stand messages into the gauge on screen. OnEvent reads the raw bytes, Decode
 * makes a record of them, and Update sets zones, names, flash, direction sprite and needle from
 * it. m_Last holds the record applied before; Update compares the new one with it to find what
 * changed or was crossed, then stores the new one at its very end. OnInitDialog must have
 * succeeded first: until then m_pPbr is null and Update does nothing.
 */
#include "DlgPVPNeedle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CharData.h"
#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDGeometry.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"
#include "HUDSprite.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr const char* kNeedleSelfStart = "HUD\\Sprite\\PVPSpr\\PVPNeedleSelf_1.spr";
constexpr const char* kNeedleEnemySuccess = "HUD\\Sprite\\PVPSpr\\PVPNeedleEnemySuc.spr";
constexpr const char* kNeedleSuccess = "HUD\\Sprite\\PVPSpr\\PVPNeedleSuc.spr";
constexpr const char* kNeedleFail = "HUD\\Sprite\\PVPSpr\\PVPNeedleFail.spr";
constexpr const char* kNeedleEnemyFmt = "HUD\\Sprite\\PVPSpr\\PVPNeedleEnemy_%d.spr";
constexpr const char* kNeedleSelfFmt = "HUD\\Sprite\\PVPSpr\\PVPNeedleSelf_%d.spr";
// The player's guild id, the side he fights for.
const uint32_t kNeedleEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT,
                                  INLMSG_GS2C_PVP_CONTEST_STAND_INFO_NOTIFY, INLMSG_GS2C_PVP_CONTEST_CLIENT_ACTION};

// Puts the value together byte by byte, so neither the machine's byte order nor the alignment
// matters. The bytes are widened to unsigned before the shift, since a high byte of 0xFF shifted
// by 24 would not fit a signed int. Bytes FE FF FF FF give -2.
int32_t NeedleLoad32(const uint8_t* bytes)
{
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

// Without a server object manager or character data the answer is false, and Update then takes the
// second side's view.
bool NeedleOwnSide(int32_t side)
{
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    return player && player->nGangId == uint32_t(side);
}

// A side's name, read within its field; false when it is empty.
bool NeedleName(const char (&name)[PvpContestStandRecord::kNameBytes], std::u16string& wide)
{
    // A name that fills its field has no terminator; strnlen then stops at 36 bytes.
    const size_t length = strnlen(name, sizeof(name));
    if (length == 0)
        return false;
    KyvUtf8ToWide(name, length, wide);
    return true;
}

// Looping is off before the restart, so the flash runs through once. A window that has no sprite
// object after SetSprite is left as it is.
void NeedleFlash(CHUDWindow* window, const char* sprite)
{
    window->SetSprite(sprite);
    window->SetSpriteLoop(false);
    if (CHUDSprite* shown = window->GetSprite())
        shown->Restart();
}

} // namespace

PvpContestStandRecord PvpContestStandRecord::Decode(const uint8_t (&bytes)[kBytes])
{
    PvpContestStandRecord record;
    // The order of this list is the order in the message: nRange at byte 0, nThreshold at 4, and
    // so on to nCursorFlag at 24. Reordering it changes what is decoded.
    int32_t* fields[] = {&record.nRange,      &record.nThreshold, &record.nPosition,  &record.nFirstSide,
                         &record.nSecondSide, &record.nSprite,    &record.nCursorFlag};
    size_t offset = 0;
    for (int32_t* field : fields) {
        *field = NeedleLoad32(bytes + offset);
        offset += 4;
    }
    // Seven fields of 4 bytes end at 28, so the names take bytes 28-63 and 64-99, which fills
    // kBytes exactly. They are copied raw, without a terminator being added; NeedleName allows for
    // that.
    std::memcpy(record.szFirstName, bytes + offset, kNameBytes);
    offset += kNameBytes;
    std::memcpy(record.szSecondName, bytes + offset, kNameBytes);
    return record;
}

DlgPVPNeedle::DlgPVPNeedle() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgPVPNeedle, this);
    Datalayer* events = Datalayer::GetInstance();
    // Events may arrive from here on, before OnInitDialog has bound the controls; hence the null
    // checks in Update and ResizeZones.
    for (uint32_t eventId : kNeedleEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgPVPNeedle::OnEvent));
}

DlgPVPNeedle::~DlgPVPNeedle()
{
    // The global may point to another dialog by now, so it is cleared just when it is still this
    // one.
    if (g_pDlgPVPNeedle == this)
        g_pDlgPVPNeedle = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kNeedleEvents)
            events->Unregister(eventId, this);
}

int DlgPVPNeedle::OnInitDialog()
{
    // The row number carries meaning: the check below wants a progress bar in row 4 and labels
    // from row 5 on, and the assignments after it use the same indices. A new row must keep these
    // in step.
    const struct {
        const char* name;
        const char* member;
        int line;
    } binds[] = {{"DlgPVPNeedle_Frm_Background", "m_ui.m_pFrm_Background", __LINE__},
                 {"DlgPVPNeedle_Frm_G", "m_ui.m_pFrm_G", __LINE__},
                 {"DlgPVPNeedle_Frm_Y", "m_ui.m_pFrm_Y", __LINE__},
                 {"DlgPVPNeedle_Frm_R", "m_ui.m_pFrm_R", __LINE__},
                 {"DlgPVPNeedle_Pbr", "m_ui.m_pPbr", __LINE__},
                 {"DlgPVPNeedle_LblGangNameL", "m_ui.m_pLblGangNameL", __LINE__},
                 {"DlgPVPNeedle_LblGangNameR", "m_ui.m_pLblGangNameR", __LINE__}};
    CHUDWindow* found[7] = {};
    // The members are set after the loop, once the seven controls are found with the right type. A
    // failure therefore leaves them null, not half bound.
    for (size_t i = 0; i < std::size(binds); ++i) {
        found[i] = FindChildByName(binds[i].name);
        const bool typed = i == 4   ? dynamic_cast<CHUDProgressBar*>(found[i]) != nullptr
                           : i >= 5 ? dynamic_cast<CHUDLabel*>(found[i]) != nullptr
                                    : found[i] != nullptr;
        if (!typed) {
            LogLoadControlFailed(binds[i].member, "DlgPVPNeedle", binds[i].line);
            return 0;
        }
    }
    m_pFrmBackground = found[0];
    m_pFrmG = found[1];
    m_pFrmY = found[2];
    m_pFrmR = found[3];
    m_pPbr = static_cast<CHUDProgressBar*>(found[4]);
    m_pLblL = static_cast<CHUDLabel*>(found[5]);
    m_pLblR = static_cast<CHUDLabel*>(found[6]);
    // The full width is taken from the zones as laid out, before ResizeZones first changes them;
    // later calls share out this same total.
    m_nWidth = m_pFrmG->GetSize().width + m_pFrmY->GetSize().width + m_pFrmR->GetSize().width;
    m_nHeight = m_pFrmG->GetSize().height;
    SetSprite(kNeedleSelfStart);
    SetSpriteLoop(false);
    m_pFrmBackground->SetSprite(kNeedleEnemySuccess);
    m_pFrmBackground->SetSpriteLoop(false);
    return 1;
}

int DlgPVPNeedle::Render(CHUDRenderMessage* message)
{
    // The base class draws first, so the dialog's own sprite lies on top.
    const int result = CHUDDialog::Render(message);
    if (IsVisible() && message)
        DrawSprite(message->m_Origin, message->m_Clip);
    return result;
}

// Shares the gauge's width among the zones. The gauge spans 2 * range units, so the middle zone's
// half is threshold * width / (2 * range). With width 300, range 100 and threshold 20 the half is
// 30: the zones become 120, 60 and 120 wide, the middle one starts at 120 and the right one at
// 180. Doubles keep the product and the absolute values from overflowing.
void DlgPVPNeedle::ResizeZones(int32_t range, int32_t threshold)
{
    // A range of 0 gives no proportion: the zones keep their sizes.
    if (range == 0 || !m_pFrmG)
        return;
    const double width = m_nWidth;
    const double t = std::abs(double(threshold));
    double half = t * width / (2.0 * std::abs(double(range)));
    // The middle zone never spills over the gauge, so no zone is negative.
    if (half > width * 0.5)
        half = width * 0.5;
    const double side = width * 0.5 - half;
    const int32_t d = int32_t(side);
    m_pFrmG->SetSize(HUD_SIZE(d, m_nHeight));
    m_pFrmY->SetSize(HUD_SIZE(int32_t(2.0 * half), m_nHeight));
    m_pFrmR->SetSize(HUD_SIZE(d, m_nHeight));
    const HUD_POSITION left = m_pFrmG->GetPos();
    m_pFrmY->SetPos(HUD_POSITION(left.x + d, m_pFrmY->GetPos().y));
    // Placed from the right end, so the gauge's outer edge stays put whatever fraction the cast to
    // int drops.
    m_pFrmR->SetPos(HUD_POSITION(left.x + m_nWidth - d, m_pFrmY->GetPos().y));
}

void DlgPVPNeedle::Update(const PvpContestStandRecord& record)
{
    if (!m_pPbr)
        return;
    Show(true);
    if (record.nThreshold != m_Last.nThreshold)
        ResizeZones(record.nRange, record.nThreshold);
    // Widened before the sign change, since the negative of the lowest 32-bit value does not fit
    // in 32 bits.
    if (record.nRange != m_Last.nRange)
        m_pPbr->SetCursorRange(Clamp32(-int64_t(record.nRange)), record.nRange, 1);

    // The player's own side goes on the left. If he belongs to the first side its name is taken
    // for the left label and position 30 becomes -30; otherwise, also when he is on neither side,
    // the second name goes left and the position stays.
    const bool firstIsOwn = NeedleOwnSide(record.nFirstSide);
    std::u16string left, right;
    const bool hasLeft = NeedleName(firstIsOwn ? record.szFirstName : record.szSecondName, left);
    const bool hasRight = NeedleName(firstIsOwn ? record.szSecondName : record.szFirstName, right);
    // The server's position, turned to the player's side, worked out wide.
    const int32_t v = firstIsOwn ? Clamp32(-int64_t(record.nPosition)) : record.nPosition;
    // An empty name leaves the label's text and visibility as they were.
    if (hasLeft) {
        m_pLblL->SetCaption(left);
        m_pLblL->Show(true);
    }
    if (hasRight) {
        m_pLblR->SetCaption(right);
        m_pLblR->Show(true);
    }

    // The crossing is tested on the server's unmirrored values. With threshold 20, going from 10
    // to 25 flashes success and from 25 back to 20 flashes failure; landing on the threshold
    // counts from either side, while 20 to 25 flashes nothing.
    const int32_t t = record.nThreshold, p = record.nPosition, q = m_Last.nPosition;
    if (p >= t && q < t)
        NeedleFlash(m_pFrmBackground, firstIsOwn ? kNeedleEnemySuccess : kNeedleSuccess);
    else if (p <= t && q > t)
        NeedleFlash(m_pFrmBackground, kNeedleFail);

    // Set anew for each record, so a flag of 1 in an earlier record does not linger.
    m_pPbr->ShowCursor(1);
    if (record.nCursorFlag == 1)
        m_pPbr->ShowCursor(0);

    // The needle's old place must be read before SetCursorProgess below; old against new gives the
    // direction of the push. From -10 to 5 picks the enemy sprite, from -10 to -20 the self one.
    // At either end of the range the sprite shows even if the needle stood still; elsewhere an
    // unmoved needle keeps the sprite it has.
    const int32_t c = m_pPbr->GetCursorProgess();
    const int32_t k = record.nSprite;
    if (k == 0) {
        ShowSprite(false);
    } else if (k >= 1 && k <= 4) {
        char sprite[96];
        if (v > c || v == record.nRange) {
            std::snprintf(sprite, sizeof(sprite), kNeedleEnemyFmt, k);
            SetSprite(sprite);
            ShowSprite(true);
        }
        if (v < c || int64_t(v) == -int64_t(record.nRange)) {
            std::snprintf(sprite, sizeof(sprite), kNeedleSelfFmt, k);
            SetSprite(sprite);
            ShowSprite(true);
        }
    }
    m_pPbr->SetCursorProgess(v);
    m_Last = record;
}

uint32_t DlgPVPNeedle::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        // The next session's first record is compared with zeros again, so a nonzero threshold or
        // range is applied afresh.
        m_Last = PvpContestStandRecord();
        Show(false);
        return 1;
    case INLMSG_GS2C_PVP_CONTEST_STAND_INFO_NOTIFY: {
        if (!reader)
            return 1;
        // A short message is read as zeros past its end; the names stay
        // within their fields.
        uint8_t bytes[PvpContestStandRecord::kBytes] = {};
        // The length is given in bits: 800 for the 100 bytes.
        reader->ReadData(bytes, PvpContestStandRecord::kBytes * 8);
        Update(PvpContestStandRecord::Decode(bytes));
        return 1;
    }
    case INLMSG_GS2C_PVP_CONTEST_CLIENT_ACTION:
        if (reader && reader->ReadBits(8) == 1)
            Show(false);
        return 1;
    default:
        return 0;
    }
}
