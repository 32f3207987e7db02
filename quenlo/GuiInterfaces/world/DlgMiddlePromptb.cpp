/*
 * Receives system bulletins and feeds them to a roller control. Each message is read in full, then
 * its sound is played, and only then do the flags decide whether the text is shown. Text for the
 * roller is widened, has its coin token replaced and its line breaks flattened, and is added in
 * the colour its style id resolves to.
 */
#include "DlgMiddlePromptb.h"

#include <cstdlib>

#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GuiTextFormats.h"
#include "HUDRes.h"
#include "HUDRoller.h"
#include "HUDStyles.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "SoundSamples.h"
#include "iltmessage.h"

namespace {

constexpr char16_t kCoinToken[] = u"#coin:";
// Has to equal the length of kCoinToken without its terminator; ReplaceCoinToken uses it to find
// where the digits begin.
constexpr size_t kCoinTokenLength = 6;
constexpr uint32_t kBulletinTextBytes = 1024;
constexpr uint32_t kBulletinToRoller = 0x8;
constexpr uint32_t kBulletinNoStyleColour = 0xFFFF0000;
constexpr int32_t kDefaultColourStyle = 10000;

uint32_t BulletinColour(int32_t style)
{
    CHUDRes* res = GetHUDRes();
    if (!res)
        return kBulletinNoStyleColour;
    // The style sheet returns its default entry for an unknown id, so a result equal to the
    // default counts as not found, unless the default id itself was asked for.
    const HUDColorStyle* found = res->GetColorStyle(style);
    // An unknown id answers the sheet's default.
    if (!found || (style != kDefaultColourStyle && found == res->GetColorStyle(kDefaultColourStyle)))
        return kBulletinNoStyleColour;
    return found->colors[0][0];
}

} // namespace

std::u16string ReplaceCoinToken(const std::u16string& text)
{
    const size_t at = text.find(kCoinToken);
    if (at == std::u16string::npos)
        return text;
    // In "Won #coin:1500# today" the token is at 4, the digits start at 10 and the closing "#" is
    // at 14, so "1500" is converted and the text resumes at 15.
    const size_t digits = at + kCoinTokenLength;
    const size_t close = text.find(u'#', digits);
    if (close == std::u16string::npos)
        return text.substr(0, at) + text.substr(digits);
    std::string amount;
    // A character outside ASCII becomes "?", which ends the number for strtoll. An amount without
    // leading digits gives 0, and one too large is clamped to the 64-bit limit.
    for (size_t i = digits; i < close; ++i)
        amount += char(text[i] < 0x80 ? text[i] : '?');
    const int64_t value = std::strtoll(amount.c_str(), nullptr, 10);
    return text.substr(0, at) + FormatMoney(value, false, 0) + text.substr(close + 1);
}

DlgMiddlePromptb::DlgMiddlePromptb() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgMiddlePromptb, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_SYSTEM_BULLETIN_NOTIFY, NewDatalayerCallback(this, &DlgMiddlePromptb::OnBulletin));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgMiddlePromptb::OnPlayerLogout));
}

DlgMiddlePromptb::~DlgMiddlePromptb()
{
    if (g_pDlgMiddlePromptb == this)
        g_pDlgMiddlePromptb = nullptr;
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(INLMSG_SYSTEM_BULLETIN_NOTIFY, this);
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
    }
}

int DlgMiddlePromptb::OnInitDialog()
{
    m_pRoller = dynamic_cast<CHUDRoller*>(FindChildByName("DlgMiddlePromptb_Rol"));
    if (!m_pRoller) {
        LogLoadControlFailed("m_ui.m_pRol", "DlgMiddlePromptb", __LINE__);
        return 0;
    }
    return 1;
}

uint32_t DlgMiddlePromptb::OnBulletin(uint32_t, IMessageReader* reader)
{
    if (!reader)
        return 1;
    // The fields must be read in the order they were sent: style, sound, flags, then text.
    const int32_t style = int32_t(reader->ReadBits(32));
    const int32_t sound = int32_t(reader->ReadBits(32));
    const uint32_t flags = reader->ReadBits(32);
    char text[kBulletinTextBytes + 1] = {};
    reader->ReadString(text, sizeof(text));
    // Comes before the roller test, so a bulletin that is not shown can still be heard; -1 means
    // no sound.
    if (sound != -1 && g_pSoundSampleMgr)
        g_pSoundSampleMgr->PlaySoundEx(sound, 0, -1, 0);
    if (!(flags & kBulletinToRoller) || !m_pRoller)
        return 1;
    std::u16string wide;
    MultiByteToWide(text, wide, true);
    wide = ReplaceCoinToken(wide);
    std::u16string shown;
    // Each break character becomes two spaces, so a "\r\n" pair leaves four.
    for (char16_t c : wide)
        shown += (c == u'\r' || c == u'\n') ? std::u16string(u"  ") : std::u16string(1, c);
    m_pRoller->AddMessage(shown, BulletinColour(style));
    return 1;
}

uint32_t DlgMiddlePromptb::OnPlayerLogout(uint32_t, IMessageReader*)
{
    // The dialog starts no timers of its own: nothing to stop.
    return 1;
}
