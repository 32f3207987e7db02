// The formula evaluator: small arithmetic formulas of the data tables
// ("name=expression") over the local player's attributes, written "A:" and a
// variable name in capitals (A:CHP is the current HP).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct CHAR_DATA;
class FunctionParser;

// What the formulas read of the game.
class IFormulaSource {
public:
    virtual ~IFormulaSource() = default;
    // The local player's character data; null without a player.
    virtual const CHAR_DATA* GetPlayerCharData() = 0;
    // Over the bag's item entries whose item template has item type 36: the
    // sum of each entry's signed 32-bit value at byte 56 where it is above 0;
    // 0 without the item store.
    virtual int64_t SumBagTalismanValues() = 0;
    // The text of the data tables' formula record, null when there is none.
    virtual const char* GetFormulaText(uint32_t formulaId) = 0;
};

class CFormula {
public:
    static constexpr int kErrorNone = 0;
    static constexpr int kErrorMalformed = 2; // no "=" or an empty side
    static constexpr size_t kValueCount = 50;

    CFormula(const char* text, IFormulaSource* source);
    ~CFormula();
    CFormula(const CFormula&) = delete;
    CFormula& operator=(const CFormula&) = delete;

    int GetError() const { return m_nError; }
    // Whether the expression parser took the expression.
    bool IsParsed() const { return m_bParsed; }
    const std::string& GetName() const { return m_strName; }
    const std::string& GetExpression() const { return m_strExpression; }
    const std::vector<std::string>& GetVariables() const { return m_variables; }
    const std::string& GetVariableList() const { return m_strVariableList; }

    // The value with the player's current attributes; 0 when the parser
    // rejected the expression.
    double Evaluate();

private:
    std::string m_strText;
    std::string m_strName;
    std::string m_strExpression;
    std::vector<std::string> m_variables;
    std::string m_strVariableList;
    std::vector<double> m_values;
    std::unique_ptr<FunctionParser> m_pParser;
    IFormulaSource* m_pSource;
    int m_nError = kErrorNone;
    bool m_bParsed = false;
};

// The value of one attribute variable (the name without its leading A); false
// for a name the table does not know.
bool GetFormulaVariable(const std::string& name, IFormulaSource& source, double& value);

class CFormulaMgr {
public:
    explicit CFormulaMgr(IFormulaSource* source);
    ~CFormulaMgr();

    // The module's instance, made by the client shell with its game systems.
    static CFormulaMgr* CreateInstance(IFormulaSource* source);
    static void DestroyInstance();
    static CFormulaMgr* GetInstance();

    // The cached formula, prepared from the data tables on first use; null
    // when the record is missing, empty or malformed (asked again next time).
    CFormula* GetFormula(uint32_t formulaId);

private:
    IFormulaSource* m_pSource;
    std::unordered_map<uint32_t, std::unique_ptr<CFormula>> m_formulas;
};

// The console command "EvalFormula": the line it prints for its arguments.
std::string EvalFormulaCommandText(int argc, const char* const* argv);
