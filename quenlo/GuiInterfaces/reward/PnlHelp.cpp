/*
 * Builds a two-level tree from an XML list of catalogs and the help data table, and shows the
 * chosen topic's title and text. Catalog items carry 0 as their data and topic items their help
 * id, which is how a selection is told apart. A click in the tree goes through OnTreeSelection to
 * ShowTopic; OpenTopic is the way in from outside and also moves the tree to the topic. A logout
 * empties the page but keeps the tree's items.
 */
#include "PnlHelp.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "CharSelRecords.h"
#include "ClientUtilities.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "HUDTreeWindow.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "RichTextMarkup.h"
#include "RouteFinder.h"
#include "XmlText.h"

namespace {

constexpr int32_t kHelpEventSelect = 117;
constexpr int32_t kHelpEventLink = 1006;
constexpr int32_t kHelpBarWidth = 20;
constexpr int32_t kHelpBarStep = 10;
constexpr const char* kHelpSource = "PnlHelp";

// The catalog's "id" as a whole decimal number.
bool HelpCatalogId(const char* text, int32_t& id)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number: "12" gives 12, while "12a" stops at the 'a' and is refused.
    if (*end != '\0')
        return false;
    id = int32_t(value);
    return true;
}

} // namespace

PnlHelp::PnlHelp(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer::GetInstance()->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &PnlHelp::OnGameEvent));
}

PnlHelp::~PnlHelp()
{
    // The callback refers to this panel, so it has to be gone before the panel's memory is.
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
}

int PnlHelp::OnInitPanel()
{
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_pLblTitle = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_Help_LblTitle")), "m_ui.m_pLblTitle",
         __LINE__},
        {m_pRichInfo = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgGuide_Help_RblInfo")), "m_ui.m_pRichInfo",
         __LINE__},
        {m_pTreeCtlg = dynamic_cast<CHUDTree*>(GetChildByName("DlgGuide_Help_Tree")), "m_ui.m_pTreeCtlg", __LINE__},
    };
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, kHelpSource, bind.line);
            return 0;
        }
    // Handlers are attached only here, after the loop has proved the pointers are not null.
    m_pTreeCtlg->AddEventHandler(this, kHelpEventSelect, [this](CHUDMessage*) { OnTreeSelection(); });
    // The link's text is read as a decimal number; text without leading digits gives 0.
    m_pRichInfo->AddEventHandler(this, kHelpEventLink, [](CHUDMessage* message) {
        if (auto* link = dynamic_cast<CHUDStringMessage*>(message))
            TrackFunctionNpc(uint32_t(std::strtoul(link->m_Text.c_str(), nullptr, 10)));
    });
    if (!m_Scroller.Create(this, m_pRichInfo, kHelpBarWidth, kHelpBarStep))
        return 0;
    BuildTree();
    return 1;
}

void PnlHelp::BuildTree()
{
    const std::string text = ReadEngineFileText(kTreeFile);
    TiXmlDocument document;
    ParseXmlText(document, text, TIXML_ENCODING_UTF8);
    // An empty text ends the build here whatever the parser reports; the panel still loads, with
    // an empty tree.
    if (text.empty() || document.Error())
        return;
    TiXmlElement* root = document.RootElement();
    if (!root || std::strcmp(root->Value(), "Root") != 0)
        return;
    // Advances only for catalogs that pass the name and id checks, so a skipped one leaves no gap
    // in the positions.
    int32_t index = 0;
    for (TiXmlElement* catalog = root->FirstChildElement("Catalog"); catalog;
         catalog = catalog->NextSiblingElement("Catalog")) {
        const char* name = catalog->Attribute("name");
        int32_t id = 0;
        if (!name || !HelpCatalogId(catalog->Attribute("id"), id))
            continue;
        std::u16string caption;
        MultiByteToWide(name, caption, true);
        CHUDTreeItem* item = m_pTreeCtlg->InsertItem(caption, index++);
        if (!item || !g_pDataTemplate)
            continue;
        // 0 marks a catalog: OnTreeSelection ignores it, so clicking a catalog keeps the shown
        // topic.
        item->SetData(0);
        int32_t child = 0;
        // The whole table is scanned for each catalog, so topics appear in table order under the
        // catalog whose id they name.
        for (const HelpTemplate* row : g_pDataTemplate->GetHelpTemplateList()) {
            const HelpTemplate& help = *row;
            if (help.iCatlogId != id)
                continue;
            std::u16string title;
            // strnlen stops at the field's size, so a title that fills it without a terminator is
            // not read past its end.
            MultiByteToWide(std::string(help.szHelpTitle, strnlen(help.szHelpTitle, sizeof(help.szHelpTitle))).c_str(),
                            title, true);
            if (CHUDTreeItem* topic = m_pTreeCtlg->InsertChildItem(item, title, child++))
                topic->SetData(uint32_t(help.iHelpId));
        }
    }
}

// Searches the topics of each catalog in tree order and returns the first with this id, or null.
CHUDTreeItem* PnlHelp::FindTopicItem(int32_t topic)
{
    if (!m_pTreeCtlg)
        return nullptr;
    const int32_t catalogs = m_pTreeCtlg->GetItemCount();
    for (int32_t i = 0; i < catalogs; ++i) {
        CHUDTreeItem* catalog = m_pTreeCtlg->GetItem(i);
        const int32_t topics = m_pTreeCtlg->GetChildCount(catalog);
        for (int32_t j = 0; j < topics; ++j) {
            CHUDTreeItem* item = m_pTreeCtlg->GetChildItem(catalog, j);
            if (item && int32_t(item->GetData()) == topic)
                return item;
        }
    }
    return nullptr;
}

// Does not compare with the current topic, so choosing the same one again rebuilds its text. The
// title is taken from the tree item, the text from the data template; without content the label
// stays empty.
void PnlHelp::ShowTopic(int32_t topic)
{
    if (CHUDTreeItem* item = FindTopicItem(topic))
        if (m_pLblTitle)
            m_pLblTitle->SetCaption(item->GetCaption());
    m_nCurrentTopic = topic;
    if (!m_pRichInfo)
        return;
    m_pRichInfo->Clear();
    const char* content = g_pDataTemplate ? g_pDataTemplate->GetHelpContent(topic) : nullptr;
    if (content)
        m_pRichInfo->AppendContent(GetRichMarkupOpen(1) + content + GetRichMarkupClose(1));
    // Called after each change of the text, here and on logout.
    m_Scroller.Fit();
}

void PnlHelp::OpenTopic(int32_t topic)
{
    if (topic == m_nCurrentTopic)
        return;
    ShowTopic(topic);
    CHUDTreeItem* item = FindTopicItem(topic);
    // A topic the tree does not hold stays current; only the tree is left as it was.
    if (!item)
        return;
    if (CHUDTreeItem* catalog = item->GetParentItem()) {
        catalog->ExpandAll();
        m_pTreeCtlg->ExpandItem(catalog);
    }
    m_pTreeCtlg->SelectItem(item);
}

void PnlHelp::OnTreeSelection()
{
    CHUDTreeItem* item = m_pTreeCtlg && m_pTreeCtlg->GetTreeWindow() ? m_pTreeCtlg->GetTreeWindow()->GetSelectedItem()
                                                                     : nullptr;
    if (item && item->GetData() != 0)
        ShowTopic(int32_t(item->GetData()));
}

void PnlHelp::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDPanel::OnMouseWheel(message);
    m_Scroller.OnWheel(message);
}

uint32_t PnlHelp::OnGameEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId != INLMSG_S2C_PLAYER_LOGOUT)
        return 0;
    if (m_pTreeCtlg)
        m_pTreeCtlg->CollapseAll();
    if (m_pLblTitle)
        m_pLblTitle->SetCaption(std::u16string());
    if (m_pRichInfo)
        m_pRichInfo->Clear();
    m_Scroller.Fit();
    // Without this, OpenTopic would take the last topic for the current one after the next login
    // and leave the page empty.
    m_nCurrentTopic = 0;
    return 1;
}
