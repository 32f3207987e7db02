// The buff tooltip: its placeholder language, the active and template-only
// forms, the remaining-time count-down and the tip.
#include <gtest/gtest.h>

#include <cstring>

#include "BuffHint.h"
#include "BuffInfo.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "TipTestSupport.h"

namespace {

using tiptest::Line;

// Each row expands one description against the same values, so the table pins down the placeholder
// grammar. After "$b_" comes a field: a to d and "buff" also take a format letter, while t, i and
// n stand alone. Format p multiplies by 100 and adds a percent sign (0.25 gives "25%"), f cuts to
// a whole number, and t turns milliseconds into seconds (12000 gives "12"). The closing underscore
// may be absent at the end of the text: "$b_a_f" still expands, and 0.25 cut to a whole number is
// "0".
TEST(BuffDescription, PlaceholdersBecomeNumbers)
{
    BuffPlaceholderValues values;
    values.a = 0.25f;
    // Negative and fractional on purpose: "3" shows both that the sign is dropped and that the
    // value is cut, as rounding would give 4.
    values.b = -3.7f;
    values.c = 5.0f;
    values.d = 12000.0f;
    values.effect = 0.5f;
    // Duration and interval are in milliseconds and print as seconds without a format letter.
    values.duration = 12000.0f;
    values.interval = 2000.0f;
    values.count = 6.0f;
    struct Case {
        const char* description;
        const char* expected;
    };
    const Case cases[] = {
        {"$b_a_p_", "25%"},
        {"x$b_a_p_y", "x25%y"},
        // Without its sign, truncated.
        {"$b_b_f_", "3"},
        {"$b_buff_p_", "50%"},
        {"$b_c_f_", "5"},
        {"$b_d_t_", "12"},
        {"$b_t_", "12"},
        {"$b_i_", "2"},
        {"$b_n_", "6"},
        {"$b_a_f", "0"},
        {"100$b_a_p_ and $b_n_ times", "10025% and 6 times"},
        // The run up to an unknown field letter goes; the rest stays.
        {"$b_z_f_", "z_f_"},
        {"$b_bx", "bx"},
        // An unknown format letter: the run up to it goes.
        {"$b_a_q_", "q_"},
        // A run that ends before its format letter goes whole.
        {"ab$b_a_", "ab"},
        // A "$" not followed by "b" goes alone.
        {"$x", "x"},
        {"a$", "a"},
        {"$$b_c_f_", "5"},
        {"no placeholder", "no placeholder"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandBuffDescription(c.description, values), c.expected) << c.description;
}

class BuffHintTest : public tiptest::TipTest {
protected:
    void SetUp() override
    {
        tiptest::TipTest::SetUp();
        // TimerLine expects this key itself as the timer's text, so the tests do not depend on any
        // translated wording.
        LoadEcho({{"IDS_HINT_BUFF_REMAINTIME", ""}});
    }
    BuffTemplate& AddBuff(uint32_t id, const char* name, const char* description, int32_t persist = 12000)
    {
        // Starting from a zeroed record matters for the copies below: strncpy stops one byte short
        // of each buffer, and the zero left there ends a name or description that fills it.
        BuffTemplate& buff = m_Data.m_Buffs[id] = guitest::Zeroed<BuffTemplate>();
        buff.nBuffId = id;
        std::strncpy(buff.szBuffName, name, sizeof(buff.szBuffName) - 1);
        std::strncpy(buff.szBuffDesc, description, sizeof(buff.szBuffDesc) - 1);
        buff.iPersistTime = persist;
        // With the default duration of 12000 this gives a count of 12000 / 3000 = 4 for "$b_n_".
        buff.iIntervalTime = 3000;
        buff.iModelId = -1;
        return buff;
    }
    // An active buff with 30 s left and the live value of effect A.
    static BUFF_ENTRY Entry(uint32_t id, float a, uint32_t multiplier = 0)
    {
        BUFF_ENTRY entry;
        entry.byOperation = 1;
        entry.nBuffId = id;
        // Milliseconds, and different from the template's 12000, so a test can tell the live
        // count-down (30) from the described duration (12).
        entry.nRemainTime = 30000;
        entry.nStackCount = int32_t(multiplier);
        entry.fEffectA = a;
        return entry;
    }
    // The hints are compared as whole strings, so attribute order and spacing here must match the
    // built markup exactly.
    static std::string TimerLine(int32_t seconds)
    {
        return "<Paragraph><Timer id=\"-1\" second=\"" + std::to_string(seconds) +
               "\" color=\"0xffff0000\" fontstyle=\"10000\" timeouttext=\"\" "
               "timeprecision=\"2\">IDS_HINT_BUFF_REMAINTIME</Timer></Paragraph>";
    }
};

// Effect A comes from the live entry, and its -0.25 shows as 25% because the plus sign is plain
// description text. "$b_t_s" is the placeholder "$b_t_" followed by a literal "s". The name's "&"
// must come out escaped, since the result is markup.
TEST_F(BuffHintTest, ActiveBuffShowsNameValuedDescriptionAndCountDown)
{
    AddBuff(7, "Rage & Fury", "Attack +$b_a_p_ for $b_t_s, $b_n_ times");
    const CBuffInfo buff(Entry(7, -0.25f));
    CBuffHint hint;
    hint.SetBuff(&buff);
    EXPECT_EQ(hint.Build(), Line("Rage &amp; Fury", kHintWhite, kHintFontTitle) +
                                Line("Attack +25% for 12s, 4 times", kHintGreen) + TimerLine(30));
}

TEST_F(BuffHintTest, FormsAndTheirLines)
{
    // The template's 0.5 differs from the live 0.75 given below, so the expected 50% or 75% shows
    // which source a form reads.
    AddBuff(1, "Stone", "Defence $b_a_p_", -1).fEffectValA = 0.5f;
    BuffTemplate& valued = AddBuff(2, "Mend", "Heals %d %s, $b_i_ s apart");
    valued.iReuseB = 1;
    // Three stacks of 2.5 make 7.5, which the active form shows as 7.
    valued.fEffectVal = 2.5f;
    // A zero interval cannot divide the duration; the count is expected to be 0.
    AddBuff(3, "Slow", "Every $b_n_", 5000).iIntervalTime = 0;
    const CBuffInfo permanent(Entry(1, 0.75f));
    const CBuffInfo mend(Entry(2, 0.0f, 3));
    const CBuffInfo slow(Entry(3, 0.0f));

    struct Case {
        const char* name;
        const CBuffInfo* buff;
        const BuffTemplate* buffTemplate;
        bool templateHint;
        std::string expected;
    };
    const Case cases[] = {
        // Permanent: no count-down.
        {"permanent", &permanent, nullptr, false,
         Line("Stone", kHintWhite, kHintFontTitle) + Line("Defence 75%", kHintGreen)},
        // The value (3 x 2.5) fills the "%d"; the "%s" stays text.
        {"valued", &mend, nullptr, false,
         Line("Mend", kHintWhite, kHintFontTitle) + Line("Heals 7 %s, 3 s apart", kHintGreen) + TimerLine(30)},
        // No interval: the count shows 0.
        {"no interval", &slow, nullptr, false,
         Line("Slow", kHintWhite, kHintFontTitle) + Line("Every 0", kHintGreen) + TimerLine(30)},
        // Template only: the template's own values, plain, no count-down.
        {"template", nullptr, &m_Data.m_Buffs[1], true,
         Line("Stone", kHintWhite, kHintFontTitle) + Line("Defence 50%", kHintGreen)},
        {"template of a valued buff", nullptr, &m_Data.m_Buffs[2], true,
         Line("Mend", kHintWhite, kHintFontTitle) + Line("Heals %d %s, 3 s apart", kHintGreen)},
        // Each form needs its inputs.
        {"template only, built as active", nullptr, &m_Data.m_Buffs[1], false, ""},
        {"nothing, built as template", nullptr, nullptr, true, ""},
    };
    // The index picks the "template" row, so a row inserted before it must move this number too.
    // The free function has to give the same text as BuildTemplateHint.
    EXPECT_EQ(CBuffDescriptionHint(&m_Data.m_Buffs[1]), cases[3].expected);
    EXPECT_EQ(CBuffDescriptionHint(nullptr), "");
    for (const Case& c : cases) {
        // A new hint for each row keeps an input set by an earlier row from filling in for one
        // that this row leaves out.
        CBuffHint hint;
        if (c.buff)
            hint.SetBuff(c.buff);
        if (c.buffTemplate)
            hint.SetTemplate(c.buffTemplate);
        EXPECT_EQ(c.templateHint ? hint.BuildTemplateHint() : hint.Build(), c.expected) << c.name;
    }
}

TEST_F(BuffHintTest, TipNeedsTheBuffAndItsTemplate)
{
    AddBuff(7, "Rage", "Attack");
    const CBuffInfo buff(Entry(7, 0.0f));
    // No template is added under id 99, so this buff exists but cannot be described, and no tip is
    // expected for it.
    const CBuffInfo unknown(Entry(99, 0.0f));
    EXPECT_EQ(tips::CreateBuffTip(nullptr), nullptr);
    EXPECT_EQ(tips::CreateBuffTip(&unknown), nullptr);
    CHUDRichTips* tip = tips::CreateBuffTip(&buff);
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(tip->GetLabel(), nullptr);
    // Name, description and count-down; the third paragraph is there because AddBuff's default
    // duration is not the permanent -1.
    EXPECT_EQ(tip->GetLabel()->GetParagraphs().size(), 3u);
    EXPECT_EQ(tip->GetIcon(), nullptr);
    // The tip is handed back through the object bank rather than deleted directly.
    CObjectBankMgr::GetInstance()->DestroyTips(tip);
}

} // namespace
