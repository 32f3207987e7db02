// Documents nested far deeper than any rich text, disguised from a counter
// that does not read the markup, at every reader that takes rich text from
// outside: each refuses them before the XML reader descends into them.
#include "GuiTestSupport.h"

#include "DeepXml.h"

#include "HUDRes.h"
#include "HUDRichEditBox.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "RichTextMarkup.h"

namespace {

using guitest::GuiTest;

class RichTextNestingTest : public GuiTest {};

TEST_F(RichTextNestingTest, EveryReaderRefusesDisguisedDeepNesting)
{
    CHUDRichLabel& label = *new CHUDRichLabel(m_pDialog, 1, HUD_RECT(0, 0, 300, 100));
    auto* box = new CHUDRichEditBox(m_pDialog, 2, HUD_RECT(0, 120, 300, 24));
    box->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
    CHUDRichTips* tips = CObjectBankMgr::GetInstance()->CreateRichTips();
    tips->Init(200);
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments(GetRichMarkupOpen(3))) {
        const std::string& doc = deep.text;
        const std::string& head = deep.name;
        struct CountingSink : IRichMarkupSink {
            int elements = 0;
            bool ReadElement(ERichTag, const TiXmlElement&) override { return ++elements, true; }
        } sink;
        EXPECT_EQ(ReadRichDocument(doc.data(), doc.size(), sink), 0) << head;
        EXPECT_EQ(sink.elements, 0);

        EXPECT_EQ(label.AppendContent(doc), 0) << head;
        EXPECT_TRUE(label.GetParagraphs().empty());

        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, doc.size() + 1);
        std::memcpy(GlobalLock(block), doc.data(), doc.size());
        GlobalUnlock(block);
        SetClipboardData(RegisterClipboardFormatA(kRichEditClipboardFormat), block);
        CloseClipboard();
        EXPECT_EQ(box->Paste(), 0) << head;
        EXPECT_EQ(box->GetLength(), 0);

        CHUDRichLabel* body = tips->SetContent(doc);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->GetParagraphs().empty()) << head;
    }
    // A sound document still reads everywhere.
    std::string sound;
    TextToRichMarkup(sound, 0, "a/>b", 1, 0xFFFFFFFFu, 10000);
    EXPECT_EQ(label.AppendContent(sound), 1);
    EXPECT_EQ(label.GetParagraphs().size(), 1u);
    EXPECT_EQ(tips->SetContent(sound)->GetParagraphs().size(), 1u);
    tips->Release();
}

} // namespace
