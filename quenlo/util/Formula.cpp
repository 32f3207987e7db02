/*
 * Turns a "name=expression" text into a parsed expression and computes it from the player's
 * current attributes. CFormula's constructor splits the text, collects the variables and gives
 * both to the fparser library; Evaluate fetches each value through GetFormulaVariable and passes
 * them on in the same order. CFormulaMgr keeps formulas by id, so a text is parsed once while
 * every evaluation reads the player anew. The manager has to be created before GetInstance answers
 * anything but null, and the formulas it hands out die with it.
 */
#include "Formula.h"

#include "CharData.h"
#include "KyvFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fparser.hh>

namespace {

// A character field, read as a signed 32-bit value; none: the bag sum.
struct Variable {
    const char* name;
    uint32_t CHAR_DATA::*field;
};

// A character field that holds a float, read as that float.
struct FloatVariable {
    const char* name;
    float CHAR_DATA::*field;
};

// The attack speed (CAS) is the record's float.
const FloatVariable kFloatVariables[] = {
    {"CAS", &CHAR_DATA::fAttackSpeed},
};

// Looked up in this order.
const Variable kVariables[] = {
    {"CYR", &CHAR_DATA::nLevel},        {"CHP", &CHAR_DATA::nHp},           {"CMP", &CHAR_DATA::nMp},
    {"CNB", &CHAR_DATA::nNimbus},       {"CHL", &CHAR_DATA::nCHL},          {"CXH", &CHAR_DATA::nMaxHp},
    {"CPAN", &CHAR_DATA::nPhyAttackMin}, {"CPAX", &CHAR_DATA::nPhyAttackMax}, {"CMAN", &CHAR_DATA::nMgcAttackMin},
    {"CMAX", &CHAR_DATA::nMgcAttackMax}, {"CPD", &CHAR_DATA::nPhyDefence},   {"CMD", &CHAR_DATA::nMgcDefence},
    {"CPL", &CHAR_DATA::nCPL},          {"CML", &CHAR_DATA::nCML},          {"CHG", &CHAR_DATA::nCHG},
    {"CMG", &CHAR_DATA::nCMG},          {"CSG", &CHAR_DATA::nCSG},          {"CSN", &CHAR_DATA::nSin},
    {"CMS", &CHAR_DATA::nMoveSpeed},    {"CCQL", &CHAR_DATA::nCCQL},
    {"CBT", nullptr},
};

} // namespace

// The answer tells only whether the name is known: without player data a known name still gives
// true, with the value 0.
bool GetFormulaVariable(const std::string& name, IFormulaSource& source, double& value)
{
    for (const FloatVariable& v : kFloatVariables) {
        if (name != v.name)
            continue;
        const CHAR_DATA* data = source.GetPlayerCharData();
        value = data ? static_cast<double>(data->*v.field) : 0.0;
        return true;
    }
    for (const Variable& v : kVariables) {
        if (name != v.name)
            continue;
        value = 0.0;
        // The entry without a field needs no character data, so it is served before the player is
        // asked for.
        if (!v.field) {
            value = static_cast<double>(source.SumBagTalismanValues());
            return true;
        }
        const CHAR_DATA* data = source.GetPlayerCharData();
        if (!data)
            return true;
        // The cast to signed comes before the widening: a stored 0xFFFFFFFF gives -1, not
        // 4294967295.
        value = static_cast<int32_t>(data->*v.field);
        return true;
    }
    return false;
}

CFormula::CFormula(const char* text, IFormulaSource* source)
    : m_strText(text ? text : ""), m_values(kValueCount, 0.0), m_pSource(source)
{
    size_t eq = m_strText.find('=');
    // Only the first "=" divides: "a=b=c" has the name "a" and the expression "b=c". "=5" and "x="
    // are malformed and leave the parser null, which Evaluate answers with 0.
    if (eq == std::string::npos || eq == 0 || eq + 1 == m_strText.size()) {
        m_nError = kErrorMalformed;
        return;
    }
    m_strName = m_strText.substr(0, eq);
    m_strExpression = m_strText.substr(eq + 1);

    // A:CHP becomes ACHP: the colon goes, the capitals after it name the variable.
    for (size_t at; (at = m_strExpression.find("A:")) != std::string::npos;) {
        // The name ends at the first character that is not a capital: "A:CHP*2" records ACHP and
        // becomes "ACHP*2". Each round removes one colon, so the loop ends.
        size_t end = at + 2;
        while (end < m_strExpression.size() && std::isupper(static_cast<unsigned char>(m_strExpression[end])))
            ++end;
        m_variables.push_back("A" + m_strExpression.substr(at + 2, end - at - 2));
        m_strExpression.erase(at + 1, 1);
    }
    // unique drops only equal neighbours, hence the sort first. The resulting order is the order
    // of the variable list and must stay that of m_values.
    std::sort(m_variables.begin(), m_variables.end());
    m_variables.erase(std::unique(m_variables.begin(), m_variables.end()), m_variables.end());
    for (size_t i = 0; i < m_variables.size(); ++i) {
        if (i)
            m_strVariableList += ',';
        m_strVariableList += m_variables[i];
    }
    // Room for every variable, however many: the parser reads one value each.
    if (m_values.size() < m_variables.size())
        m_values.resize(m_variables.size(), 0.0);

    m_pParser = std::make_unique<FunctionParser>();
    // fparser's Parse answers -1 for success and otherwise the position of the error, so a
    // negative result is the good one.
    m_bParsed = m_pParser->Parse(m_strExpression, m_strVariableList, false) < 0;
}

CFormula::~CFormula() = default;

double CFormula::Evaluate()
{
    if (!m_pParser || !m_bParsed)
        return 0.0;
    // A name the tables do not know leaves its slot untouched; clearing first makes it count as 0.
    std::fill(m_values.begin(), m_values.end(), 0.0);
    if (m_pSource) {
        for (size_t i = 0; i < m_variables.size(); ++i) {
            const std::string& name = m_variables[i];
            if (!name.empty() && name[0] == 'A')
                GetFormulaVariable(name.substr(1), *m_pSource, m_values[i]);
        }
    }
    return m_pParser->Eval(m_values.data());
}

// --- CFormulaMgr ---------------------------------------------------------------------

namespace {
CFormulaMgr* g_pFormulaMgr = nullptr;
}

CFormulaMgr::CFormulaMgr(IFormulaSource* source) : m_pSource(source) {}

CFormulaMgr::~CFormulaMgr() = default;

CFormulaMgr* CFormulaMgr::CreateInstance(IFormulaSource* source)
{
    // A second call answers the existing manager and ignores its source argument.
    if (!g_pFormulaMgr)
        g_pFormulaMgr = new CFormulaMgr(source);
    return g_pFormulaMgr;
}

void CFormulaMgr::DestroyInstance()
{
    delete g_pFormulaMgr;
    // Cleared so that GetInstance answers null and a later CreateInstance builds a new manager.
    g_pFormulaMgr = nullptr;
}

CFormulaMgr* CFormulaMgr::GetInstance() { return g_pFormulaMgr; }

CFormula* CFormulaMgr::GetFormula(uint32_t formulaId)
{
    auto it = m_formulas.find(formulaId);
    if (it != m_formulas.end())
        return it->second.get();
    const char* text = m_pSource ? m_pSource->GetFormulaText(formulaId) : nullptr;
    if (!text || !*text)
        return nullptr;
    auto formula = std::make_unique<CFormula>(text, m_pSource);
    // Only a malformed text is turned away here. An expression the parser rejected has no error
    // code, so it is cached and evaluates to 0.
    if (formula->GetError() != CFormula::kErrorNone)
        return nullptr;
    // The map owns the formula through a pointer, so this address stays good when later entries
    // make the map grow.
    CFormula* result = formula.get();
    m_formulas.emplace(formulaId, std::move(formula));
    return result;
}

std::string EvalFormulaCommandText(int argc, const char* const* argv)
{
    std::string line;
    CFormulaMgr* mgr = CFormulaMgr::GetInstance();
    if (argc >= 1 && argv && argv[0] && mgr) {
        // atoi answers 0 for a text without digits, so such an argument asks for formula 0.
        // Whatever fails on the way ends in the usage line.
        int id = std::atoi(argv[0]);
        if (CFormula* formula = mgr->GetFormula(static_cast<uint32_t>(id))) {
            FormatA(line, "EvalFormula FormulaId %d return %f", id, formula->Evaluate());
            return line;
        }
    }
    return "[usage:] EvalFormula FormulaId";
}
