// A system tip reaches the chat as one notice line, whatever markup its text
// carries: the text is escaped before it becomes rich text.
#include "ChatTestSupport.h"

#include "GameActions.h"

namespace system_tip_test {

using chattest::ChatTest;

class SystemTipTest : public ChatTest {};

TEST_F(SystemTipTest, ATipIsOneParagraphOfItsOwnText)
{
    ASSERT_TRUE(MakeChatWindows());
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"plain", "The gate opens at dusk."},
        {"markup that would close the paragraph", "a</Paragraph><Paragraph>b"},
        {"markup that would end the document", "x</Content></Paragraph>"},
        {"entities", "5 < 6 & \"7\" > 'four'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_pBottom->Clear();
        ShowSystemTip(c.text);
        EXPECT_EQ(Paragraphs(m_pBottom), 1u);
    }
    m_pBottom->Clear();
    ShowSystemTip(nullptr);
    EXPECT_EQ(Paragraphs(m_pBottom), 1u) << "an empty tip is an empty line";
}

} // namespace system_tip_test
