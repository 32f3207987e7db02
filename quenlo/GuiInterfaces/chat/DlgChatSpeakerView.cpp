/*
 * Turns a loudspeaker chat line into styled markup, shows it in one rich label and runs the effect
 * and sound that go with it. ShowLine is the way in: it looks up the item behind the line, builds
 * the markup, starts the countdown, then replaces the running effect. Render watches that
 * countdown and calls Dismiss when it runs out; login and logout dismiss the line as well. OnShow
 * and Reposition keep the window standing on the chat views. The effect name and sound id double
 * as the record of what to stop, so each old one must be stopped before its field is overwritten.
 */
#include "DlgChatSpeakerView.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <tinyxml.h>

#include "CharData.h"
#include "ChatMgr.h"
#include "ClientFXMgr.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgBugleInput.h"
#include "DlgChatP2P.h"
#include "DlgChatView.h"
#include "HUDLibrary.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "RichLabelElements.h"
#include "ServerObjectMgr.h"
#include "SoundSamples.h"
#include "SpecPointers.h"
#include "XmlText.h"

namespace {

// Depths handed to the effects manager: the first goes with the fixed screen placement, the second
// with an effect centred on this window.
constexpr float kFixedDepth = 55.0f;
constexpr float kWindowDepth = 75.0f;

// Writes the style's first colour as text for a "color" attribute, so a value of 0xFFCC00 gives
// "0x00ffcc00". Without resources or without the style the result is an empty string.
std::string ColourText(int32_t colourStyle)
{
    const HUDColorStyle* style = GetHUDRes() ? GetHUDRes()->GetColorStyle(colourStyle) : nullptr;
    if (!style)
        return std::string();
    std::string text;
    FormatA(text, "0x%08x", style->colors[0][0]);
    return text;
}

// Every String below (and at) the element: the colour where none is given,
// the font style always, a blank marker when it has no text.
void StyleStrings(TiXmlElement* element, const std::string& colour, int32_t fontStyle)
{
    for (; element; element = element->NextSiblingElement()) {
        if (std::strcmp(element->Value(), "String") == 0) {
            if (!element->Attribute("color"))
                element->SetAttribute("color", colour.c_str());
            element->SetAttribute("fontstyle", fontStyle);
            if (!element->GetText())
                element->SetAttribute("blankchar", 1);
        }
        // The call for a childless element gets null and ends at once, which stops the recursion.
        // Siblings are covered by the loop, so the depth follows the nesting of the markup and not
        // its length.
        StyleStrings(element->FirstChildElement(), colour, fontStyle);
    }
}

// Copies a fixed-size character array. strnlen stops at the array's end, so a field filled to its
// last byte with no terminator is still read within bounds.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

void PlayerName(const CHAR_DATA& player, std::string& name)
{
    name = Field(player.szName, sizeof(player.szName));
}

// The top chat view gives up the excess height at its top edge.
} // namespace

DlgChatSpeakerView::DlgChatSpeakerView() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgChatSpeakerView, this);
}

// The global is cleared only while it still points here, so destroying an older view does not
// disconnect a newer one that has taken its place. The data layer may already be gone at this
// point, hence the null check.
DlgChatSpeakerView::~DlgChatSpeakerView()
{
    if (g_pDlgChatSpeakerView == this)
        g_pDlgChatSpeakerView = nullptr;
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(INLMSG_S2C_PLAYER_LOGIN, this);
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
    }
}

// Returns 0 when the layout has no rich label, before any handler or event is registered. Clicks
// on names and items go to the chat manager, so they act as its handlers define; only the Ctrl
// click on an item is handled here.
int DlgChatSpeakerView::OnInitDialog()
{
    m_pLabel = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgChat_SpeakerView_Rbl"));
    if (!m_pLabel)
        return 0;
    CChatMgr* manager = CChatMgr::GetInstance();
    m_pLabel->AddEventHandler(manager, kRichEventLinkDblClick, &CChatMgr::OnNameDblClick);
    m_pLabel->AddEventHandler(manager, kRichEventLinkRightClick, &CChatMgr::OnNameRightClick);
    m_pLabel->AddEventHandler(manager, kRichEventLinkShiftDown, &CChatMgr::OnNameShiftClick);
    m_pLabel->AddEventHandler(manager, kRichEventParagraphDblClick, [](CHUDMessage*) {});
    m_pLabel->AddEventHandler(manager, kRichEventItemClick, &CChatMgr::OnItemClick);
    m_pLabel->AddEventHandler(manager, kRichEventItemRightClick, &CChatMgr::OnItemRightClick);
    // Puts a link to the clicked item into the loudspeaker input, if that window exists. The
    // static_cast relies on this event being raised with an item message.
    m_pLabel->AddEventHandler(this, kRichEventItemCtrlClick, [](CHUDMessage* message) {
        auto* item = static_cast<CHUDItemMessage*>(message);
        if (g_pDlgBugleInput)
            g_pDlgBugleInput->InsertItemLinkById(item->m_Value, item->m_Item);
    });
    for (int32_t kind : {kRichChatFace, kRichString, kRichFormatString, kRichImage})
        m_pLabel->AddPassThroughKind(kind);
    SetSplitStyle(GetHUDRes()->GetSplitStyle(kSplitStyleHoverless));
    // Start from the idle state: hidden, no text, countdown at zero. The session events registered
    // next lead back to this same state.
    Dismiss();
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgChatSpeakerView::OnLoginEvent));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgChatSpeakerView::OnLoginEvent));
    return 1;
}

// Serves both login and logout, so a line from one session does not stay on screen in the next.
uint32_t DlgChatSpeakerView::OnLoginEvent(uint32_t, IMessageReader*)
{
    Dismiss();
    return 1;
}

// Parses the line's content, styles it and puts the sender header in front of the first paragraph.
// It returns false on malformed XML, a missing Content or Paragraph element, or an unknown
// channel; out is written only at the very end, so a failure leaves it as it was. For titles B and
// A and the sender Ann the paragraph becomes image B, image A, link Ann, the "says" string, then
// the message.
bool DlgChatSpeakerView::BuildLineMarkup(std::string& out, const ChatLine& line, int32_t colourStyle) const
{
    TiXmlDocument document;
    ParseXmlText(document, line.strContent, TIXML_ENCODING_UTF8);
    if (document.Error())
        return false;
    TiXmlElement* content = document.FirstChildElement("Content");
    if (!content)
        return false;
    const std::string colour = ColourText(colourStyle);
    const ChannelTemplate* channel = g_pDataTemplate ? g_pDataTemplate->GetChannelTemplate(kChannel) : nullptr;
    if (!channel)
        return false;
    const int32_t font = int32_t(channel->nFontStyle);
    // The styling runs before the header is inserted, so it touches only the message itself. The
    // header elements below therefore set their own colour and font.
    StyleStrings(content, colour, font);
    TiXmlElement* paragraph = content->FirstChildElement("Paragraph");
    if (!paragraph)
        return false;

    // The header, in front of the message: titles B and A, the name, "says".
    // The loudspeaker header carries no prefix.
    std::vector<TiXmlElement> header;
    // B comes before A because the header is inserted in the order it is collected. A title of 0
    // means none, and an id without a template row is skipped without failing the line.
    for (int32_t title : {line.nTitleB, line.nTitleA}) {
        if (title == 0 || !g_pDataTemplate)
            continue;
        const TitleTemplate* row = g_pDataTemplate->GetTitleTemplate(uint32_t(title));
        if (!row)
            continue;
        TiXmlElement image("Image");
        image.SetAttribute("id", int32_t(row->nColor));
        image.SetAttribute("customdata", 0);
        header.push_back(image);
    }
    if (!line.strSender.empty()) {
        TiXmlElement link("Link");
        // The link carries the sender's name as its id and the sender's numeric id as custom data,
        // so a click handler can get at both.
        link.SetAttribute("id", line.strSender.c_str());
        link.SetAttribute("color", colour.c_str());
        link.SetAttribute("fontstyle", font);
        link.SetAttribute("customdata", line.nSenderId);
        link.InsertEndChild(TiXmlText(line.strSender.c_str()));
        header.push_back(link);
    }
    const std::u16string& say = GetHUDString("IDS_DLG_CHAT_FMT_SAY");
    if (!say.empty()) {
        std::string text;
        WideToMultiByte((u" " + say).c_str(), text, true);
        TiXmlElement says("String");
        says.SetAttribute("color", colour.c_str());
        says.SetAttribute("fontstyle", font);
        says.InsertEndChild(TiXmlText(text.c_str()));
        header.push_back(says);
    }
    // The anchor stays the message's original first element while the header goes in. Inserting
    // each piece before that same element keeps the header in order; inserting before the current
    // first child would reverse it. A paragraph without elements gets the header appended instead.
    TiXmlNode* first = paragraph->FirstChildElement();
    for (const TiXmlElement& element : header)
        if (first)
            paragraph->InsertBeforeChild(first, element);
        else
            paragraph->InsertEndChild(element);
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    out = printer.CStr();
    return true;
}

// Builds the markup for a line the local player has not sent yet, by filling a ChatLine from the
// player's own data and using the same builder as real lines. The result is empty when there is no
// player data or the markup cannot be built, so callers can test for that.
void DlgChatSpeakerView::BuildPreview(std::string& out, const std::string& markup, int32_t colourStyle) const
{
    out.clear();
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!player)
        return;
    ChatLine line;
    line.nChannel = int32_t(kChannel);
    PlayerName(*player, line.strSender);
    line.nSenderId = int32_t(g_pServerObjectMgr->GetPlayerId());
    line.strContent = markup;
    line.nTitleA = int32_t(player->nVipTitleA);
    line.nTitleB = int32_t(player->nVipTitleB);
    if (!BuildLineMarkup(out, line, colourStyle))
        out.clear();
}

// Lines without the loudspeaker channel bit, or whose nPost names no item template, are ignored
// and leave the current line alone. The item supplies the text colour (iReuseA), duration
// (iReuseC), effect (szFx), effect placement (iReuseD) and sound (fReuseE).
void DlgChatSpeakerView::ShowLine(const ChatLine& line)
{
    if (!(uint32_t(line.nChannel) & kChannel) || !g_pDataTemplate)
        return;
    const ItemTemplate* item = g_pDataTemplate->GetItemTemplate(uint32_t(line.nPost));
    if (!item)
        return;
    Show(true);
    std::string markup;
    if (!BuildLineMarkup(markup, line, item->iReuseA))
        return;
    if (m_pLabel) {
        m_pLabel->Clear();
        m_pLabel->AppendContent(markup);
    }
    // The item gives seconds and the timer takes milliseconds: a value of 10 keeps the line for
    // 10000 ms. A new line restarts the countdown in full.
    m_Timer.Start(item->iReuseC * 1000);
    // Must come before the name changes, because effects are removed by name and the old one could
    // no longer be found.
    StopEffect();
    m_EffectName = Field(item->szFx, sizeof(item->szFx));
    // Upper-cases ASCII letters only; other bytes pass through unchanged.
    for (char& c : m_EffectName)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    // Set before StartEffect, which reads it through EffectPosition.
    m_Placement = item->iReuseD;
    StartEffect();
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    std::string own;
    if (player)
        PlayerName(*player, own);
    // The sound plays only for the sender. The previous sound is stopped first, while m_SoundId
    // still names it.
    if (player && line.strSender == own) {
        StopSound();
        m_SoundId = SaturateCast<int32_t>(item->fReuseE);
        if (g_pSoundSampleMgr)
            g_pSoundSampleMgr->PlaySoundEx(m_SoundId, 0, -1, 0);
    }
}

// Returns the view to idle and can be called repeatedly: the label and the sound are checked
// before they are touched.
void DlgChatSpeakerView::Dismiss()
{
    m_Timer.Start(0);
    Show(false);
    if (m_pLabel)
        m_pLabel->Clear();
    StopEffect();
    StopSound();
}

void DlgChatSpeakerView::StopSound()
{
    if (m_SoundId == -1)
        return;
    if (g_pSoundSampleMgr)
        g_pSoundSampleMgr->StopSample(uint32_t(m_SoundId));
    // -1 marks that no sound is running, so a second call returns early.
    m_SoundId = -1;
}

// Placement 1 pins the effect to the screen: at 1024x768 that is x 512, y 637.44. Any other value
// centres it on this window, so a window at (100, 400) sized 300x60 gives (250, 430).
void DlgChatSpeakerView::EffectPosition(float& x, float& y, float& depth) const
{
    if (m_Placement == 1) {
        const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
        x = float(screen.width / 2);
        y = 0.83f * float(screen.height);
        depth = kFixedDepth;
        return;
    }
    const HUD_SIZE size = const_cast<DlgChatSpeakerView*>(this)->GetSize();
    x = float(GetPos().x + size.width / 2);
    y = float(GetPos().y + size.height / 2);
    depth = kWindowDepth;
}

// Does nothing without an effect name or a manager. The position goes through GetInterfaceFXPos
// first, exactly as in MoveEffect, so that creating and moving hand the manager the same kind of
// coordinates.
void DlgChatSpeakerView::StartEffect()
{
    if (m_EffectName.empty() || !m_pFxMgr)
        return;
    float x = 0, y = 0, depth = 0;
    EffectPosition(x, y, depth);
    LTVector position(x, y, depth);
    m_pFxMgr->GetInterfaceFXPos(&position);
    m_pFxMgr->CreateInterfaceFX(nullptr, m_EffectName.c_str(), position, true);
}

void DlgChatSpeakerView::MoveEffect()
{
    if (m_EffectName.empty() || !m_pFxMgr)
        return;
    float x = 0, y = 0, depth = 0;
    EffectPosition(x, y, depth);
    LTVector position(x, y, depth);
    m_pFxMgr->GetInterfaceFXPos(&position);
    m_pFxMgr->SetInterfaceFXPosition(m_EffectName.c_str(), position);
}

// Removes the effect but keeps its name, so the name alone does not tell whether the effect is
// running.
void DlgChatSpeakerView::StopEffect()
{
    if (m_EffectName.empty() || !m_pFxMgr)
        return;
    m_pFxMgr->RemoveInterfaceFX(m_EffectName.c_str());
}

// Puts the window's bottom edge on the upper edge of the top view, or of the bottom view when the
// top one is hidden. With the view at y 500 and a height of 60 the window goes to y 440. If
// neither is visible it stays where it is. The effect is moved last because its position may
// depend on the window's.
void DlgChatSpeakerView::Reposition()
{
    CHUDWindow* top = FindWorldDialog("DlgChat_Top");
    CHUDWindow* bottom = FindWorldDialog("DlgChat_Bottom");
    const int32_t height = GetSize().height;
    if (top && top->IsVisible())
        SetPos(HUD_POSITION(top->GetPos().x, top->GetPos().y - height));
    else if (bottom && bottom->IsVisible())
        SetPos(HUD_POSITION(bottom->GetPos().x, bottom->GetPos().y - height));
    MoveEffect();
}

void DlgChatSpeakerView::OnShow()
{
    // The chat views and this window stand on each other: the top view gives
    // up its upper lines (down to its own minimum height) so the stack fits.
    CChatMgr* chat = CChatMgr::GetInstance();
    DlgChatView* top = chat ? chat->GetTopView() : nullptr;
    DlgChatView* bottom = chat ? chat->GetBottomView() : nullptr;
    if (top && top->IsVisible()) {
        // Heights of 335, 220 and 60 add up to 615, so the top view is asked to give up 20. The
        // sum is 64-bit so that it cannot overflow.
        const int64_t total =
            int64_t(top->GetSize().height) + (bottom ? bottom->GetSize().height : 0) + GetSize().height;
        if (total > kMaxStackHeight)
            top->ShrinkFromTop(Clamp32(total - kMaxStackHeight));
    }
    CHUDDialog::OnShow();
    // Comes after the shrinking, which lowers the top view's upper edge that this window stands
    // on.
    Reposition();
}

void DlgChatSpeakerView::OnHide()
{
    CHUDDialog::OnHide();
    StopEffect();
    StopSound();
}

// The countdown has no callback; expiry is noticed here, on the first drawing after it reaches
// zero.
int DlgChatSpeakerView::Render(CHUDRenderMessage* message)
{
    if (IsVisible() && m_Timer.GetRemaining() <= 0)
        Dismiss();
    return CHUDDialog::Render(message);
}

// Clears the handler when the message ended on this window or on a label that did not handle it,
// so the view does not claim mouse input meant for what lies behind it. A link or item that did
// handle the click keeps the message.
void DlgChatSpeakerView::PassThrough(CHUDMouseMessage* message)
{
    if (!message)
        return;
    if (message->m_pHandler == this || (m_pLabel && message->m_pHandler == m_pLabel && m_pLabel->GetHandled() == 0))
        message->m_pHandler = nullptr;
}

// Defines one mouse override per name. The base class runs first because PassThrough judges by the
// handler found in the message afterwards.
#define KYV_SPEAKER_MOUSE(slot)                                                                                      \
    void DlgChatSpeakerView::slot(CHUDMouseMessage* message)                                                         \
    {                                                                                                                \
        CHUDDialog::slot(message);                                                                                   \
        PassThrough(message);                                                                                        \
    }
KYV_SPEAKER_MOUSE(OnLButtonDown)
KYV_SPEAKER_MOUSE(OnLButtonUp)
KYV_SPEAKER_MOUSE(OnMButtonDown)
KYV_SPEAKER_MOUSE(OnMButtonUp)
KYV_SPEAKER_MOUSE(OnRButtonDown)
KYV_SPEAKER_MOUSE(OnRButtonUp)
KYV_SPEAKER_MOUSE(OnLButtonDblClk)
KYV_SPEAKER_MOUSE(OnRButtonDblClk)
KYV_SPEAKER_MOUSE(OnMouseMove)
#undef KYV_SPEAKER_MOUSE

void DlgChatSpeakerView::OnMouseLeave()
{
    CHUDDialog::OnMouseLeave();
    // Applied after the base call, so that the hoverless frame is the one left in place.
    SetSplitStyle(GetHUDRes()->GetSplitStyle(kSplitStyleHoverless));
}
