// The words every window shows for numbers: names from the string table,
// dates and times, number words, money and costs, the money checks, and the
// vendor (operator) settings with the web pages they open. All wording lives
// in the string table; these only pick keys and fill in numbers.
#pragma once

#include <cstdint>
#include <string>

struct CharCurrencyBlock;
struct RenownTemplate;

// Currency types: one numbering for names, checks and money texts.
enum : int32_t {
    CURRENCY_UNKNOWN = 0,
    CURRENCY_GOLD = 1,
    CURRENCY_GOLDTICKET = 2,
    CURRENCY_SILVER = 3,
    CURRENCY_SILVERTICKET = 4,
    CURRENCY_GLORY = 5,
    CURRENCY_CAMP = 6,
    CURRENCY_GUILD = 7,
    CURRENCY_FAMILY = 8,
    CURRENCY_TOKEN = 9,
    CURRENCY_GAMEPOINT = 10,
    CURRENCY_SCORE = 11,
};
// FormatMoney's own display kind for score amounts.
constexpr int32_t MONEY_DISPLAY_SCORE = 5;

// One cost of a price list: four 32-bit words.
struct CostEntry {
    uint32_t nUnused;
    uint32_t nKind; // 1-4 money, 5 experience, 6 talisman experience, 7 glory, 8 item, 9 partner, 10 guild
    int32_t nAmount;
    uint32_t nItemTemplateId;
};
static_assert(sizeof(CostEntry) == 16);

// --- Names -----------------------------------------------------------------
// The text stays as long as the string table.
const std::u16string& GetProfessionName(int32_t profession);
std::u16string GetSexName(int32_t sex);
std::u16string GetPvpPointStateName(int32_t state);
std::u16string GetDamageTypeName(int32_t damageType);
std::u16string GetItemQualityName(int32_t quality);
std::u16string GetGangTitleName(uint32_t title);
std::u16string GetWeekdayName(int32_t weekday);
std::u16string GetPkModeName(int32_t mode);
std::u16string GetCurrencyName(int32_t currencyType);
int32_t GetProfessionPictureId(int32_t profession);
int32_t GetProfessionMiniPictureId(int32_t profession);
int32_t GetDamageTypeMiniPictureId(int32_t damageType);
// The background style of a currency icon; 0 for none.
int32_t GetCurrencyIconStyle(int32_t currencyType);
std::u16string GetEquipmentPosText(uint32_t pos);

// --- Dates and times (local calendar; out is left as it was when the time
// cannot be converted) ------------------------------------------------------
std::u16string& FormatDateTime(std::u16string& out, int32_t time);
// The same with the format text given ("IDS_DATE_YMDHMS_FMT"'s, looked up
// by the caller).
std::u16string& FormatDateTime(std::u16string& out, int32_t time, const std::u16string& format);
std::u16string& FormatDateTimeYMDHM(std::u16string& out, int32_t time);
std::u16string& FormatDateMDHM(std::u16string& out, int32_t time);
std::u16string& FormatTimeHM(std::u16string& out, int32_t time);
std::u16string& FormatTimeHMS(std::u16string& out, int32_t time);
std::u16string& FormatDateYMD(std::u16string& out, int32_t time);
std::u16string& FormatGangBattleTime(std::u16string& out, int32_t time);
std::string& FormatClockHM(std::string& out, int32_t time);
// The latest local Sunday 00:00 before the server time; 0 when unknown.
int32_t GetWeekStartTime();

// 0 .. 99999 in number words ("ten five" for 15); empty outside.
std::u16string NumberToWords(int32_t n);

int32_t GetReputationLevelIndex(const RenownTemplate& renown, int32_t value);
std::u16string GetReputationLevelName(const RenownTemplate& renown, int32_t value);

// --- Money and costs (amounts in wen: 1 ding = 100 liang = 10000 wen) --------
int32_t ComposeMoney(int32_t ding, int32_t liang, int32_t wen);
std::u16string FormatMoney(int64_t amount, bool showAllUnits, int32_t displayType);
std::u16string FormatMoneyPadded(int64_t amount, bool showAllUnits, int32_t displayType);
std::u16string FormatCost(int32_t currencyType, int64_t amount, uint32_t itemTemplateId);
std::u16string FormatCostPadded(int32_t currencyType, int64_t amount, uint32_t itemTemplateId);
std::u16string FormatCostInText(const char* textKey, int32_t currencyType, int32_t amount);
std::string FormatCostRecordUtf8(const CostEntry* cost);
const std::string& GetCurrencyNameUtf8(int32_t currencyType);
uint32_t GetMoneyTextColor(bool alternate);

uint64_t GetGoldAmount();
uint64_t GetGoldTicketAmount();
uint64_t GetSilverAmount();
uint64_t GetSilverTicketAmount();
uint64_t GetPlayerScore();
bool HasEnoughGold(int32_t amount);
bool HasEnoughGoldOrTicket(int32_t amount);
bool HasEnoughSilver(int32_t amount);
bool HasEnoughSilverOrTicket(int32_t amount);
bool HasEnoughCurrency(int32_t currencyType, int32_t amount);
bool HasEnoughCost(const CostEntry* cost);
// The error boxes of a purse too light for a price.
void ShowInsufficientGoldBox();
void ShowInsufficientSilverBox();
// The currency actually charged, 0 when nothing suffices. preferTickets[0]:
// gold tickets before gold; [1]: silver tickets before silver.
int32_t ChoosePayCurrency(int64_t amount, int32_t costType, const CharCurrencyBlock& currency,
                          const uint8_t preferTickets[2]);

// --- Vendor settings (read on every call) -----------------------------------
std::string GetUpdateDirectory();
bool IsVendorConfigEnabled();
std::string GetVendorSetting(const char* key);
int32_t GetCameraParam(const char* key, int32_t defaultValue);
bool UseCustomGoldRateFormat();
// Open the page in the web browser; only http and https addresses are
// opened, anything else is refused with a log line.
void OpenChargePage();
void OpenAccountCenterPage();
void OpenOfficialPage();
// False (with a log line) for an address that is not http or https.
bool OpenWebAddress(const char* address);

// Forgets the texts cached from the string table (after it is reloaded).
void ResetGuiTextCaches();
