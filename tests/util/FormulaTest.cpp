#include "Formula.h"

#include "CharData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

class FakeSource : public IFormulaSource {
public:
    FakeSource() { std::memset(&data, 0, sizeof(data)); }
    const CHAR_DATA* GetPlayerCharData() override { return hasPlayer ? &data : nullptr; }
    int64_t SumBagTalismanValues() override { return bagSum; }
    const char* GetFormulaText(uint32_t id) override
    {
        ++lookups;
        auto it = texts.find(id);
        return it == texts.end() ? nullptr : it->second.c_str();
    }
    void SetInt(uint32_t byteOffset, int32_t v) { data.SetWordAt(static_cast<int>(byteOffset / 4), static_cast<uint32_t>(v)); }

    CHAR_DATA data;
    bool hasPlayer = true;
    int64_t bagSum = 0;
    int lookups = 0;
    std::map<uint32_t, std::string> texts;
};

TEST(Formula, PreparesNamesAndVariables)
{
    FakeSource src;
    CFormula f("hp=A:CHP*2+A:CMP", &src);
    EXPECT_EQ(f.GetError(), CFormula::kErrorNone);
    EXPECT_EQ(f.GetName(), "hp");
    EXPECT_EQ(f.GetExpression(), "ACHP*2+ACMP");
    EXPECT_EQ(f.GetVariableList(), "ACHP,ACMP");
    EXPECT_TRUE(f.IsParsed());

    CFormula twice("x=A:CHP+A:CHP", &src);
    EXPECT_EQ(twice.GetVariableList(), "ACHP");

    CFormula a("x=A:CPAN+A:CPAX", &src), b("x=A:CPAX+A:CPAN", &src);
    EXPECT_EQ(a.GetVariableList(), b.GetVariableList());

    // ACHP2 is no declared variable: the parser rejects it, and it evaluates to 0.
    CFormula bad("x=A:CHP2", &src);
    EXPECT_EQ(bad.GetError(), CFormula::kErrorNone);
    EXPECT_EQ(bad.GetVariableList(), "ACHP");
    EXPECT_FALSE(bad.IsParsed());
    EXPECT_EQ(bad.Evaluate(), 0.0);

    for (const char* text : {"=A:CHP", "x=", "no equals", ""}) {
        CFormula m(text, &src);
        EXPECT_EQ(m.GetError(), CFormula::kErrorMalformed) << text;
        EXPECT_EQ(m.Evaluate(), 0.0);
    }
}

TEST(Formula, EvaluatesWithThePlayersCurrentAttributes)
{
    FakeSource src;
    src.SetInt(1132, 100); // CPAN
    src.SetInt(1136, 150); // CPAX
    src.SetInt(148, -5);   // CHP
    // CAS: the attack speed, the float whose bits the server sends at byte 1156.
    const float speed = 0.25f;
    uint32_t speedBits = 0;
    std::memcpy(&speedBits, &speed, 4);
    src.SetInt(1156, static_cast<int32_t>(speedBits));
    src.bagSum = 7;

    CFormula sum("x=A:CPAN+A:CPAX", &src);
    EXPECT_EQ(sum.Evaluate(), 250.0);
    src.SetInt(1136, 200);
    EXPECT_EQ(sum.Evaluate(), 300.0) << "read again at every evaluation";

    CFormula mix("y=A:CHP*2 + A:CAS + A:CBT + A:CUNKNOWN", &src);
    EXPECT_EQ(mix.Evaluate(), -10.0 + 0.25 + 7.0);

    src.hasPlayer = false;
    EXPECT_EQ(sum.Evaluate(), 0.0) << "no player data: every attribute is 0";

    // More variables than the value array's 50 places still evaluate safely.
    std::string many = "z=";
    for (int i = 0; i < 60; ++i) {
        std::string name;
        for (int n = i + 1; n > 0; n = (n - 1) / 26)
            name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
        many += (i ? "+A:Q" : "A:Q") + name;
    }
    CFormula big(many.c_str(), &src);
    EXPECT_EQ(big.GetVariables().size(), 60u);
    EXPECT_EQ(big.Evaluate(), 0.0);
}

TEST(FormulaMgr, CachesGoodFormulasOnly)
{
    FakeSource src;
    src.texts[1] = "a=A:CYR+1";
    src.texts[2] = "broken";
    src.texts[3] = "";
    src.SetInt(136, 41);
    CFormulaMgr mgr(&src);
    CFormula* f = mgr.GetFormula(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Evaluate(), 42.0);
    EXPECT_EQ(mgr.GetFormula(1), f);
    EXPECT_EQ(src.lookups, 1);
    EXPECT_EQ(mgr.GetFormula(2), nullptr);
    EXPECT_EQ(mgr.GetFormula(2), nullptr);
    EXPECT_EQ(src.lookups, 3) << "a refused id is looked up again";
    EXPECT_EQ(mgr.GetFormula(3), nullptr);
    EXPECT_EQ(mgr.GetFormula(99), nullptr);
}

// A formula comes from a record field of 256 bytes, which holds at most 126
// levels of parentheses or 253 signs; the expression parser descends a frame
// per level and copes with far more. Such fields read whole, or fail.
TEST(FormulaMgr, FieldsFullOfNestingReadWholeOrFail)
{
    FakeSource src;
    src.texts[1] = "a=" + std::string(126, '(') + "1" + std::string(126, ')');
    src.texts[2] = "a=" + std::string(253, '-') + "1";
    src.texts[3] = "a=" + std::string(254, '(');
    for (const auto& [id, text] : src.texts)
        ASSERT_LE(text.size(), 256u) << id;
    CFormulaMgr mgr(&src);
    ASSERT_NE(mgr.GetFormula(1), nullptr);
    EXPECT_EQ(mgr.GetFormula(1)->Evaluate(), 1.0);
    ASSERT_NE(mgr.GetFormula(2), nullptr);
    EXPECT_EQ(mgr.GetFormula(2)->Evaluate(), -1.0);
    CFormula* open = mgr.GetFormula(3);
    EXPECT_TRUE(!open || open->Evaluate() == 0.0);
}

TEST(FormulaMgr, ConsoleCommandLines)
{
    FakeSource src;
    src.texts[7] = "a=A:CYR*2";
    src.SetInt(136, 10);
    CFormulaMgr::CreateInstance(&src);
    const char* withId[] = {"7"};
    EXPECT_EQ(EvalFormulaCommandText(1, withId), "EvalFormula FormulaId 7 return 20.000000");
    const char* unknown[] = {"8"};
    EXPECT_EQ(EvalFormulaCommandText(1, unknown), "[usage:] EvalFormula FormulaId");
    EXPECT_EQ(EvalFormulaCommandText(0, nullptr), "[usage:] EvalFormula FormulaId");
    CFormulaMgr::DestroyInstance();
    EXPECT_EQ(EvalFormulaCommandText(1, withId), "[usage:] EvalFormula FormulaId");
}

} // namespace
