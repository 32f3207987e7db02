/*
 * Turns numbers from the game data into display text, tests whether the player can pay a cost, and
 * opens the configured web pages. Names come from string-table keys that are built from a number
 * or picked from a table, and dates and amounts are filled into formats from the same table. Money
 * is one number that splits into three units at 10000 and 100. Balances are read from the global
 * data objects at each call, and a missing object counts as not being able to pay. Some texts and
 * colours are kept in a shared cache until ResetGuiTextCaches.
 */
#include "GuiTextFormats.h"

#include <cstring>
#include <ctime>

#include "CharData.h"
#include "ClientInterfaces.h"
#include "CurrencyManageSpec.h"
#include "DataTemplate.h"
#include "DlgShortcutBar.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDStyles.h"
#include "HonorSpec.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "KyvSystem.h"
#include "KyvText.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "TKyvMessageBox.h"
#include "iltclient.h"
#include "kyvwin.h"

namespace {

// Texts looked up once (ResetGuiTextCaches forgets them).
struct GuiTextCache {
    // Each flag says that the texts after it were looked up. The texts cannot tell this
    // themselves, as a looked-up text may be empty.
    bool bNumberWords = false;
    std::u16string digits[10];
    // Indexed by the number of digits that follow: 1 for tens up to 4 for ten thousands. Entry 0
    // is never filled, so the ones digit gets no unit word.
    std::u16string units[5];
    bool bMoneyUnits = false;
    std::u16string ding, liang, wen;
    bool bPointScore = false;
    std::u16string pointScore;
    bool bCostItem = false;
    std::u16string costItem;
    bool bCurrencyUtf8 = false;
    std::string currencyUtf8[7]; // game point, gold, gold ticket, silver, silver ticket, score, empty
    bool bMoneyColours = false;
    // Entry 0 is the plain colour, entry 1 the alternate one of GetMoneyTextColor.
    uint32_t moneyColours[2] = {};
    bool bPkUnknown = false;
    std::u16string pkUnknown;
};

GuiTextCache& Cache()
{
    static GuiTextCache cache;
    return cache;
}

// The keys are short: formed on the stack, the text not copied.
const std::u16string& Lookup(const char* format, int32_t n)
{
    char key[96];
    // For example, the format "IDS_NUM_%d" with 7 looks up "IDS_NUM_7". The formats passed in must
    // hold exactly one integer place.
    FormatToBufferA(key, sizeof(key), format, n);
    return GetHUDString(key);
}

int32_t LookupId(const char* format, int32_t n)
{
    std::string key;
    FormatA(key, format, n);
    return GetResID(key.c_str());
}

bool LocalTime(int32_t time, std::tm& out)
{
    // The formatting functions below write their output only when this succeeds; otherwise the
    // caller's text stays as it was, so a reused buffer keeps its old content.
    return win_localtime64(int64_t(time), &out);
}

const CharCurrencyBlock* CurrencyBlock()
{
    return g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetCharCurrency() : nullptr;
}

const CHAR_DATA* PlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// A 32-bit field of the player record, signed; false without a record.
bool SignedFieldAtLeast(uint32_t CHAR_DATA::*field, int32_t amount)
{
    // The field is passed as a pointer to member, so one function serves contribution, experience
    // pool and similar counters. A stored 0xFFFFFFFF reads as -1 and fails an amount of 0.
    const CHAR_DATA* data = PlayerData();
    return data && int32_t(data->*field) >= amount;
}

const char* CurrencyNameKey(int32_t type)
{
    // Indexed directly by the currency type, so the order must follow the CURRENCY_ constants, and
    // a new type needs its key at the matching place as well as a new upper bound below.
    static const char* const kKeys[] = {"IDS_CURRENCY_UNKNOW",     "IDS_CURRENCY_GOLD",     "IDS_CURRENCY_GOLDTICKET",
                                        "IDS_CURRENCY_SILVER",     "IDS_CURRENCY_SILVERTICKET", "IDS_CURRENCY_GLORY",
                                        "IDS_CURRENCY_CAMP_C",     "IDS_CURRENCY_GUILD_C",  "IDS_CURRENCY_FAMILY_C",
                                        "IDS_CURRENCY_TOKEN",      "IDS_CURRENCY_GAMEPOINT", "IDS_CURRENCY_SCORE"};
    return type >= 0 && type <= CURRENCY_SCORE ? kKeys[type] : nullptr;
}

bool IsMoneyType(int32_t type)
{
    // Relies on the four gold and silver constants being consecutive; a new constant between them
    // would count as money.
    return type >= CURRENCY_GOLD && type <= CURRENCY_SILVERTICKET;
}

std::u16string ItemName(uint32_t templateId)
{
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    std::u16string name;
    // szName is a fixed array that may be full without a terminator. strnlen bounds the read, and
    // the temporary string supplies the terminator that c_str() needs.
    if (item)
        MultiByteToWide(std::string(item->szName, strnlen(item->szName, sizeof(item->szName))).c_str(), name, true);
    return name;
}

bool HasItemTemplate(uint32_t templateId)
{
    return templateId && g_pDataTemplate && g_pDataTemplate->GetItemTemplate(templateId);
}

void LoadMoneyUnits()
{
    GuiTextCache& cache = Cache();
    if (cache.bMoneyUnits)
        return;
    cache.ding = GetHUDString("IDS_DLG_CURRENCY_UNIT_FROMAT_DING");
    cache.liang = GetHUDString("IDS_DLG_CURRENCY_UNIT_FROMAT_LIANG");
    cache.wen = GetHUDString("IDS_DLG_CURRENCY_UNIT_FROMAT_WEN");
    cache.bMoneyUnits = true;
}

const std::u16string& PointScoreFormat()
{
    GuiTextCache& cache = Cache();
    if (!cache.bPointScore) {
        cache.pointScore = GetHUDString("IDS_CURRENCY_POINT_SCORE");
        cache.bPointScore = true;
    }
    return cache.pointScore;
}

void AppendPart(std::u16string& text, const std::u16string& format, int64_t value)
{
    std::u16string part;
    // The value is passed as a 64-bit integer, so each unit format must have a 64-bit integer
    // place.
    FormatW(part, format.c_str(), value);
    text += part;
}

uint32_t StyleColour(int32_t style, uint32_t fallback)
{
    CHUDRes* res = GetHUDRes();
    const HUDColorStyle* colours = res ? res->GetColorStyle(style) : nullptr;
    // The fallback is used both without the resource object and when the style is not in it.
    return colours ? colours->colors[0][kStateNormal] : fallback;
}

// The folder of the running executable, with its separator.
std::string ExecutableDirectory()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    // GetModuleFileNameA returns the buffer size when the path does not fit. Such a cut path is
    // dropped, and the directory is then empty.
    std::string directory(path, length < sizeof(path) ? length : 0);
    const size_t separator = directory.find_last_of("\\/");
    directory.resize(separator == std::string::npos ? 0 : separator + 1);
    return directory;
}

std::string OperatorSetFile()
{
    return ExecutableDirectory() + "OperatorSet.ini";
}

void OpenConfiguredPage(const char* vendorKey, const char* fallbackKey)
{
    // The vendor's address wins when vendor settings are switched on and the key has a value. In
    // the other cases the address stays empty and the string table supplies it.
    std::string address;
    if (IsVendorConfigEnabled())
        address = GetVendorSetting(vendorKey);
    if (address.empty())
        WStringToMultiByte(GetHUDString(fallbackKey), address, true);
    OpenWebAddress(address.c_str());
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    // Setting bit 0x20 makes ASCII letters lower case: 'H' (0x48) becomes 'h' (0x68), while ':'
    // and '/' already have the bit. The test of *text ends the loop at a text shorter than the
    // prefix, before anything behind its end is read.
    for (; *prefix; ++text, ++prefix)
        if (!*text || (*text | 0x20) != (*prefix | 0x20))
            return false;
    return true;
}

} // namespace

// --- Names -----------------------------------------------------------------

const std::u16string& GetProfessionName(int32_t profession)
{
    return Lookup("IDS_PROFESSION_NAME_%d", profession);
}

std::u16string GetSexName(int32_t sex)
{
    // Only 2 gives the female text; every other value, 0 included, gives the male one.
    return GetHUDString(sex == 2 ? "IDS_DLG_CHARCREATE_FEMALE" : "IDS_DLG_CHARCREATE_MALE");
}

std::u16string GetPvpPointStateName(int32_t state)
{
    return Lookup("IDS_PVP_POINT_STATE_%d", state);
}

std::u16string GetDamageTypeName(int32_t damageType)
{
    return Lookup("IDS_DAMAGETYPE_NAME_%d", damageType);
}

std::u16string GetItemQualityName(int32_t quality)
{
    if (quality < 1 || quality > 9)
        return GetHUDString("IDS_EMPTY");
    return Lookup("IDS_ITEM_QUALITY%d", quality);
}

std::u16string GetGangTitleName(uint32_t title)
{
    // The parameter is unsigned, so this one test also turns away a negative title, which arrives
    // as a very large number.
    if (title > 17)
        return std::u16string();
    return Lookup("IDS_GANG_TITLE_%d", int32_t(title));
}

std::u16string GetWeekdayName(int32_t weekday)
{
    // Numbered like tm_wday, with 0 for Sunday, because FormatGangBattleTime passes that field
    // straight in.
    static const char* const kKeys[] = {"IDS_DLG_GANGBATTLE_WEEK_SUNDAY",   "IDS_DLG_GANGBATTLE_WEEK_MONDAY",
                                        "IDS_DLG_GANGBATTLE_WEEK_TUSDAY",   "IDS_DLG_GANGBATTLE_WEEK_WEDNESDAY",
                                        "IDS_DLG_GANGBATTLE_WEEK_THURSDAY", "IDS_DLG_GANGBATTLE_WEEK_FRIDAY",
                                        "IDS_DLG_GANGBATTLE_WEEK_SATURDAY"};
    if (weekday < 0 || weekday > 6)
        return std::u16string();
    return GetHUDString(kKeys[weekday]);
}

std::u16string GetPkModeName(int32_t mode)
{
    static const char* const kKeys[] = {"IDS_DLG_SHORTCUT_PKMODE_PEACE", "IDS_DLG_SHORTCUT_PKMODE_CLAN",
                                        "IDS_DLG_SHORTCUT_PKMODE_GUILD", "IDS_DLG_SHORTCUT_PKMODE_ALL"};
    // Modes 0 to 3 have keys. Any other number gets a fixed text that does not come from the
    // string table.
    if (mode >= 0 && mode <= 3)
        return GetHUDString(kKeys[mode]);
    GuiTextCache& cache = Cache();
    if (!cache.bPkUnknown) {
        cache.pkUnknown = u"PKMODE UNKOWN";
        cache.bPkUnknown = true;
    }
    return cache.pkUnknown;
}

std::u16string GetCurrencyName(int32_t currencyType)
{
    const char* key = CurrencyNameKey(currencyType);
    return key ? GetHUDString(key) : std::u16string();
}

int32_t GetProfessionPictureId(int32_t profession)
{
    return LookupId("ID_PROFESSION_PICTURE_ID_%d", profession);
}

int32_t GetProfessionMiniPictureId(int32_t profession)
{
    return LookupId("ID_PROFESSION_PICTUREMINI_ID_%d", profession);
}

int32_t GetDamageTypeMiniPictureId(int32_t damageType)
{
    return LookupId("ID_DAMAGETYPE_PICTUREMINI_ID_%d", damageType);
}

int32_t GetCurrencyIconStyle(int32_t currencyType)
{
    // Types without an icon of their own, such as CURRENCY_GLORY, answer 0.
    switch (currencyType) {
    case CURRENCY_GOLD: return 1140;
    case CURRENCY_GOLDTICKET: return 1142;
    case CURRENCY_SILVER: return 1141;
    case CURRENCY_SILVERTICKET: return 1143;
    case CURRENCY_SCORE: return 1000442;
    default: return 0;
    }
}

std::u16string GetEquipmentPosText(uint32_t pos)
{
    std::u16string text;
    const char* name = g_pDataTemplate ? g_pDataTemplate->GetEquipmentPosName(pos) : nullptr;
    if (name)
        MultiByteToWide(name, text, true);
    return text;
}

// --- Dates and times -------------------------------------------------------

std::u16string& FormatDateTime(std::u16string& out, int32_t time)
{
    return FormatDateTime(out, time, GetHUDString("IDS_DATE_YMDHMS_FMT"));
}

std::u16string& FormatDateTime(std::u16string& out, int32_t time, const std::u16string& format)
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The values are passed from
    // year down to second, and a caller's own format has to take them in that order.
    if (LocalTime(time, t))
        FormatW(out, format.c_str(), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return out;
}

std::u16string& FormatDateTimeYMDHM(std::u16string& out, int32_t time)
{
    std::tm t{};
    if (LocalTime(time, t))
        FormatW(out, GetHUDString("IDS_DATE_YMDHM_FMT").c_str(), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min);
    return out;
}

std::u16string& FormatDateMDHM(std::u16string& out, int32_t time)
{
    std::tm t{};
    if (LocalTime(time, t))
        FormatW(out, GetHUDString("IDS_DATE_MDHM_FMT").c_str(), t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
    return out;
}

std::u16string& FormatTimeHM(std::u16string& out, int32_t time)
{
    std::tm t{};
    if (LocalTime(time, t))
        FormatW(out, GetHUDString("IDS_DATE_HM_FMT").c_str(), t.tm_hour, t.tm_min);
    return out;
}

std::u16string& FormatTimeHMS(std::u16string& out, int32_t time)
{
    std::tm t{};
    if (LocalTime(time, t))
        FormatW(out, GetHUDString("IDS_DATE_HMS_FMT").c_str(), t.tm_hour, t.tm_min, t.tm_sec);
    return out;
}

std::u16string& FormatDateYMD(std::u16string& out, int32_t time)
{
    std::tm t{};
    if (LocalTime(time, t))
        FormatW(out, GetHUDString("IDS_DATE_YMD_FMT").c_str(), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return out;
}

std::u16string& FormatGangBattleTime(std::u16string& out, int32_t time)
{
    std::tm t{};
    // The weekday goes in as a finished text, so the format needs a string place first, then two
    // integers for hour and minute.
    if (LocalTime(time, t))
        FormatW(out, GetHUDString("IDS_DLG_GANGBATTLE_DISPLAY_BATTLETIME").c_str(), GetWeekdayName(t.tm_wday),
                t.tm_hour, t.tm_min);
    return out;
}

std::string& FormatClockHM(std::string& out, int32_t time)
{
    std::tm t{};
    if (LocalTime(time, t))
        FormatA(out, "%d:%02d", t.tm_hour, t.tm_min);
    return out;
}

int32_t GetWeekStartTime()
{
    if (!g_pSystemInfoSpec)
        return 0;
    // The server clock is divided by 1000 because LocalTime works in whole seconds.
    const int32_t now = int32_t(g_pSystemInfoSpec->GetServerTime() / 1000);
    std::tm t{};
    if (!LocalTime(now, t))
        return 0;
    // Takes away the seconds passed since Sunday 00:00 local time. On a Tuesday at 01:00:05 that
    // is ((2 * 24 + 1) * 60 + 0) * 60 + 5 = 176405. A result of 0 from the returns above means the
    // time is not known.
    return now - (((t.tm_wday * 24 + t.tm_hour) * 60 + t.tm_min) * 60 + t.tm_sec);
}

std::u16string NumberToWords(int32_t n)
{
    GuiTextCache& cache = Cache();
    if (!cache.bNumberWords) {
        for (int32_t d = 0; d < 10; ++d)
            cache.digits[d] = Lookup("IDS_NUM_%d", d);
        cache.units[1] = GetHUDString("IDS_NUM_TEN");
        cache.units[2] = GetHUDString("IDS_NUM_HUNDRED");
        cache.units[3] = GetHUDString("IDS_NUM_THOUSAND");
        cache.units[4] = GetHUDString("IDS_NUM_TENTHOUSAND");
        cache.bNumberWords = true;
    }
    // The unit words reach only to ten thousand, so five digits are the limit; numbers outside 0
    // to 99999 give an empty text.
    if (n < 0 || n > 99999)
        return std::u16string();
    if (n == 0)
        return cache.digits[0];
    std::string decimal;
    FormatA(decimal, "%d", n);
    const size_t length = decimal.size();
    std::u16string words;
    // Zeros are only remembered here and spoken before the next non-zero digit, so a run of them
    // gives one word and trailing ones give none. 105 becomes one, hundred, zero, five; 10010
    // becomes one, ten thousand, zero, one, ten; 200 becomes two, hundred.
    bool zeroPending = false;
    for (size_t i = 0; i < length; ++i) {
        const int d = decimal[i] - '0';
        if (d == 0) {
            zeroPending = true;
            continue;
        }
        if (zeroPending)
            words += cache.digits[0];
        // 10 to 19 start with the word for ten alone.
        if (!(words.empty() && length == 2 && d == 1))
            words += cache.digits[d];
        // length - i - 1 is the number of digits still to come. In 345 the 3 has two behind it and
        // takes units[2], the word for hundred.
        words += cache.units[length - i - 1];
        zeroPending = false;
    }
    return words;
}

int32_t GetReputationLevelIndex(const RenownTemplate& renown, int32_t value)
{
    const int32_t limits[] = {renown.iUpLimit1, renown.iUpLimit2, renown.iUpLimit3, renown.iUpLimit4,
                              renown.iUpLimit5, renown.iUpLimit6, renown.iUpLimit7, renown.iUpLimit8};
    // The first limit not below the value decides, so a value equal to a limit still belongs to
    // that level. With limits 100, 200, 300 and so on, 200 gives index 1 and 201 gives index 2.
    // The limits must rise from iUpLimit1 to iUpLimit8 for this to hold.
    for (int32_t i = 0; i < 8; ++i)
        if (limits[i] >= value)
            return i;
    return 0;
}

std::u16string GetReputationLevelName(const RenownTemplate& renown, int32_t value)
{
    std::string key;
    // The text keys count from 1, the index from 0: index 2 reads the key ending in LEVEL_3.
    FormatA(key, "%s%d", "IDS_DLG_PROPERTY_REPUTATION_LEVEL_", GetReputationLevelIndex(renown, value) + 1);
    return GetHUDStringByKey(key);
}

// --- Money and costs -------------------------------------------------------

int32_t ComposeMoney(int32_t ding, int32_t liang, int32_t wen)
{
    // The inverse of the split in FormatMoney: 1, 23 and 45 give 12345. The sum is done unsigned
    // because signed overflow is undefined in C++; a total that is too large wraps round instead.
    return int32_t(uint32_t(ding) * 10000u + uint32_t(liang) * 100u + uint32_t(wen));
}

std::u16string FormatMoney(int64_t amount, bool showAllUnits, int32_t displayType)
{
    std::u16string text;
    // Zero is handled on its own since the unit loop below would leave out all three parts and
    // give an empty text. showAllUnits therefore makes no difference for a zero amount.
    if (amount == 0) {
        text = GetHUDString(displayType == MONEY_DISPLAY_SCORE ? "IDS_DLG_CURRENCY_SCORE_ZERO"
                                                               : "IDS_DLG_CURRENCY_ZERO");
        if (IsMoneyType(displayType))
            text += GetCurrencyName(displayType);
        else if (displayType == MONEY_DISPLAY_SCORE)
            text += GetHUDString("IDS_CURRENCY_SCORE");
        return text;
    }
    if (displayType == MONEY_DISPLAY_SCORE) {
        FormatW(text, GetHUDString("IDS_CURRENCY_POINT_SCORE").c_str(), amount);
        return text;
    }
    // 12345 splits into 1, 23 and 45. The first part has no upper limit, while the other two stay
    // below 100.
    const int64_t parts[] = {amount / 10000, (amount / 100) % 100, amount % 100};
    const char* const keys[] = {"IDS_DLG_CURRENCY_UNIT_FROMAT_DING", "IDS_DLG_CURRENCY_UNIT_FROMAT_LIANG",
                                "IDS_DLG_CURRENCY_UNIT_FROMAT_WEN"};
    // With showAllUnits a part of 0 is written too: 10005 gives 1, 0 and 5, and without it only 1
    // and 5.
    for (int i = 0; i < 3; ++i)
        if (showAllUnits ? parts[i] >= 0 : parts[i] > 0)
            AppendPart(text, GetHUDString(keys[i]), parts[i]);
    if (IsMoneyType(displayType))
        text += GetCurrencyName(displayType);
    return text;
}

std::u16string FormatMoneyPadded(int64_t amount, bool showAllUnits, int32_t displayType)
{
    // Below 100 there is only the smallest unit and nothing to pad. Zero and negative amounts also
    // go this way, so the code below can count on at least one non-zero upper part.
    if (amount < 100 || displayType == MONEY_DISPLAY_SCORE)
        return FormatMoney(amount, showAllUnits, displayType);
    LoadMoneyUnits();
    const GuiTextCache& cache = Cache();
    const int64_t ding = amount / 10000, liang = (amount / 100) % 100, wen = amount % 100;
    std::u16string text;
    if (ding > 0)
        AppendPart(text, cache.ding, ding);
    // The extra "0" is added only when the part is exactly 0, which then reads 00; a part of 5
    // stays a single digit. 10005 thus gives 1, 00 and 5, and 20300 gives 2, 3 and 00. Unlike in
    // FormatMoney, the two lower units are written even when they are 0.
    if (liang == 0)
        text += u"0";
    AppendPart(text, cache.liang, liang);
    if (wen == 0)
        text += u"0";
    AppendPart(text, cache.wen, wen);
    if (IsMoneyType(displayType))
        text += GetCurrencyName(displayType);
    return text;
}

std::u16string FormatCost(int32_t currencyType, int64_t amount, uint32_t itemTemplateId)
{
    std::u16string text;
    switch (currencyType) {
    case CURRENCY_GOLD:
    case CURRENCY_GOLDTICKET:
    case CURRENCY_SILVER:
    case CURRENCY_SILVERTICKET:
        return FormatMoney(amount, false, currencyType);
    case CURRENCY_TOKEN:
        // A token cost is named after its item, so without a known template the text stays empty
        // instead of showing a bare number.
        if (HasItemTemplate(itemTemplateId))
            FormatW(text, GetHUDString("IDS_CTS_ITEM").c_str(), int32_t(amount), ItemName(itemTemplateId));
        return text;
    case CURRENCY_SCORE:
        FormatW(text, PointScoreFormat().c_str(), amount);
        text += GetHUDString("IDS_CURRENCY_SCORE");
        return text;
    case CURRENCY_GLORY:
    case CURRENCY_CAMP:
    case CURRENCY_GUILD:
    case CURRENCY_FAMILY:
    case CURRENCY_GAMEPOINT:
        // The amount is 64 bits wide and needs %I64d; the currency name follows it directly,
        // without a space.
        FormatW(text, u"%I64d%s", amount, GetCurrencyName(currencyType));
        return text;
    default:
        return text;
    }
}

std::u16string FormatCostPadded(int32_t currencyType, int64_t amount, uint32_t itemTemplateId)
{
    if (currencyType > CURRENCY_SCORE)
        return std::u16string();
    // Only the gold and silver types differ from FormatCost. For 10005 of CURRENCY_GOLD,
    // FormatCost leaves the middle unit out, while this writes it as 00.
    if (IsMoneyType(currencyType))
        return FormatMoneyPadded(amount, false, currencyType);
    return FormatCost(currencyType, amount, itemTemplateId);
}

std::u16string FormatCostInText(const char* textKey, int32_t currencyType, int32_t amount)
{
    std::u16string text;
    // The cost text is inserted as a string, so the looked-up format needs a string place. Item 0
    // is passed, so a CURRENCY_TOKEN cost inserts an empty text.
    FormatW(text, GetHUDString(textKey ? textKey : "").c_str(), FormatCost(currencyType, amount, 0));
    return text;
}

std::string FormatCostRecordUtf8(const CostEntry* cost)
{
    std::string utf8;
    if (!cost || cost->nKind < 1 || cost->nKind > 10)
        return utf8;
    std::u16string text;
    // Indexed by nKind, which the check above keeps within 1 to 10. The null entries are kinds
    // handled by the first two branches below or never reached; a new kind needs both a key here
    // and a wider check.
    static const char* const kKeys[] = {nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        "IDS_UTLCURRENCY_CST_CHAR_EXP",
                                        "IDS_UTLCURRENCY_CST_TRUMP_EXP",
                                        "IDS_UTLCURRENCY_CST_GLORY",
                                        nullptr,
                                        "IDS_UTLCURRENCY_CST_PARTNER_NAZA",
                                        "IDS_UTLCURRENCY_CST_GUILD_CONT"};
    if (cost->nKind <= 4) {
        // Kinds 1 to 4 are used as currency types unchanged, so their numbers have to stay equal
        // to the gold and silver constants. HasEnoughCost relies on the same match.
        text = FormatCost(int32_t(cost->nKind), cost->nAmount, 0);
    } else if (cost->nKind == 8) {
        if (!HasItemTemplate(cost->nItemTemplateId))
            return utf8;
        GuiTextCache& cache = Cache();
        if (!cache.bCostItem) {
            cache.costItem = GetHUDString("IDS_UTLCURRENCY_CST_ITEM");
            cache.bCostItem = true;
        }
        // This format takes the name first and the amount second, the reverse of IDS_CTS_ITEM in
        // FormatCost, so the two formats cannot be swapped.
        FormatW(text, cache.costItem.c_str(), ItemName(cost->nItemTemplateId), cost->nAmount);
    } else {
        FormatW(text, GetHUDString(kKeys[cost->nKind]).c_str(), cost->nAmount);
    }
    WStringToMultiByte(text, utf8, true);
    return utf8;
}

const std::string& GetCurrencyNameUtf8(int32_t currencyType)
{
    GuiTextCache& cache = Cache();
    if (!cache.bCurrencyUtf8) {
        // The order here fixes the slots that the switch below reads, so both have to change
        // together. Slot 6 is never filled and serves as the empty name for all other types.
        const int32_t types[] = {CURRENCY_GAMEPOINT,   CURRENCY_GOLD,  CURRENCY_GOLDTICKET,
                                 CURRENCY_SILVER, CURRENCY_SILVERTICKET, CURRENCY_SCORE};
        for (int i = 0; i < 6; ++i)
            WStringToMultiByte(GetCurrencyName(types[i]), cache.currencyUtf8[i], true);
        cache.bCurrencyUtf8 = true;
    }
    switch (currencyType) {
    // The reference points into the cache. After ResetGuiTextCaches it reads an empty string until
    // this function is called again, so a caller that keeps the name should copy it.
    case CURRENCY_GAMEPOINT: return cache.currencyUtf8[0];
    case CURRENCY_GOLD: return cache.currencyUtf8[1];
    case CURRENCY_GOLDTICKET: return cache.currencyUtf8[2];
    case CURRENCY_SILVER: return cache.currencyUtf8[3];
    case CURRENCY_SILVERTICKET: return cache.currencyUtf8[4];
    case CURRENCY_SCORE: return cache.currencyUtf8[5];
    default: return cache.currencyUtf8[6];
    }
}

uint32_t GetMoneyTextColor(bool alternate)
{
    GuiTextCache& cache = Cache();
    if (!cache.bMoneyColours) {
        // The first call fixes both colours. If the styles are not loaded by then, the fallbacks,
        // opaque red and a dark brown, remain until ResetGuiTextCaches.
        cache.moneyColours[0] = StyleColour(10113, 0xFFFF0000u);
        cache.moneyColours[1] = StyleColour(10006, 0xFF261D15u);
        cache.bMoneyColours = true;
    }
    return cache.moneyColours[alternate ? 1 : 0];
}

uint64_t GetGoldAmount()
{
    const CharCurrencyBlock* block = CurrencyBlock();
    return block ? block->nGold : 0;
}

uint64_t GetGoldTicketAmount()
{
    const CharCurrencyBlock* block = CurrencyBlock();
    return block ? block->nGoldTicket : 0;
}

uint64_t GetSilverAmount()
{
    const CharCurrencyBlock* block = CurrencyBlock();
    return block ? block->nSilver : 0;
}

uint64_t GetSilverTicketAmount()
{
    const CharCurrencyBlock* block = CurrencyBlock();
    return block ? block->nSilverTicket : 0;
}

uint64_t GetPlayerScore()
{
    const CHAR_DATA* data = PlayerData();
    return data ? data->GetScore() : 0;
}

// The 32-bit amount is sign-extended and compared with the 64-bit balances
// as unsigned numbers, as the balances are.
bool HasEnoughGold(int32_t amount)
{
    const CharCurrencyBlock* block = CurrencyBlock();
    // A negative amount is never met in practice: -1 widens to 18446744073709551615.
    return block && block->nGold >= uint64_t(int64_t(amount));
}

bool HasEnoughGoldOrTicket(int32_t amount)
{
    const CharCurrencyBlock* block = CurrencyBlock();
    // One balance has to cover the whole amount; the two are not added. 300 gold and 300 gold
    // tickets do not pay 500. The silver version follows the same rule.
    return block && (block->nGold >= uint64_t(int64_t(amount)) || block->nGoldTicket >= uint64_t(int64_t(amount)));
}

bool HasEnoughSilver(int32_t amount)
{
    const CharCurrencyBlock* block = CurrencyBlock();
    return block && block->nSilver >= uint64_t(int64_t(amount));
}

bool HasEnoughSilverOrTicket(int32_t amount)
{
    const CharCurrencyBlock* block = CurrencyBlock();
    return block &&
           (block->nSilver >= uint64_t(int64_t(amount)) || block->nSilverTicket >= uint64_t(int64_t(amount)));
}

bool HasEnoughCurrency(int32_t currencyType, int32_t amount)
{
    // The ticket types accept either balance, the coin types only the coin. Types without a case,
    // such as CURRENCY_CAMP and CURRENCY_GAMEPOINT, answer false.
    switch (currencyType) {
    case CURRENCY_GOLD: return HasEnoughGold(amount);
    case CURRENCY_GOLDTICKET: return HasEnoughGoldOrTicket(amount);
    case CURRENCY_SILVER: return HasEnoughSilver(amount);
    case CURRENCY_SILVERTICKET: return HasEnoughSilverOrTicket(amount);
    case CURRENCY_GLORY: return g_pHonorSpec && uint32_t(g_pHonorSpec->m_Glory.nHonorUsable) >= uint32_t(amount);
    case CURRENCY_GUILD: return SignedFieldAtLeast(&CHAR_DATA::nGuildContribution, amount);
    case CURRENCY_FAMILY: return SignedFieldAtLeast(&CHAR_DATA::nFamilyContribution, amount);
    case CURRENCY_SCORE: return PlayerData() && PlayerData()->GetScore() >= uint64_t(uint32_t(amount));
    case CURRENCY_TOKEN:
        // What a token balance is stays open: any item of template 0 in
        // the bag answers.
        return g_pItemDAO && g_pItemDAO->FindItemByTemplate(2, 0, 0);
    default: return false;
    }
}

bool HasEnoughCost(const CostEntry* cost)
{
    if (!cost)
        return false;
    const int32_t amount = cost->nAmount;
    // These are the kinds of a cost record, not currency types; only 1 to 4 have the same meaning
    // in both, and kind 10 tests the field that CURRENCY_GUILD tests.
    switch (cost->nKind) {
    case 1:
    case 2:
    case 3:
    case 4: return HasEnoughCurrency(int32_t(cost->nKind), amount);
    // Needs the shortcut bar to exist as well as the character record; before the bar is built,
    // the cost counts as not affordable.
    case 5:
        // The experience into the level, as the shortcut bar's bar shows it.
        return g_pServerObjectMgr && g_pServerObjectMgr->GetPlayerCharData() && g_pDlgShortcutBar &&
               int64_t(g_pDlgShortcutBar->GetExpInLevel()) >= amount;
    case 6: return SignedFieldAtLeast(&CHAR_DATA::nTalismanExpPool, amount);
    case 7: return g_pHonorSpec && g_pHonorSpec->m_Glory.nHonorUsable >= amount;
    case 8:
        // Counts the items of the template in container 2 only. The count is widened to 64 bits so
        // that it is compared with the signed amount without turning that unsigned.
        return g_pItemDAO && int64_t(g_pItemDAO->CountItemsByTemplate(2, cost->nItemTemplateId, 0)) >= amount;
    case 9: return SignedFieldAtLeast(&CHAR_DATA::nExercise, amount);
    case 10: return SignedFieldAtLeast(&CHAR_DATA::nGuildContribution, amount);
    default: return false;
    }
}

void ShowInsufficientGoldBox()
{
    ShowMessageBoxOK(nullptr, nullptr, GetHUDString("IDS_ERROR"),
                     GetHUDString("IDS_DLG_MALL_GOLDTRADE_INSUFFICIENT_GOLD"), nullptr);
}

void ShowInsufficientSilverBox()
{
    ShowMessageBoxOK(nullptr, nullptr, GetHUDString("IDS_ERROR"),
                     GetHUDString("IDS_DLG_MALL_GOLDTRADE_INSUFFICIENT_SILVER"), nullptr);
}

int32_t ChoosePayCurrency(int64_t amount, int32_t costType, const CharCurrencyBlock& currency,
                          const uint8_t preferTickets[2])
{
    // A negative amount becomes a huge unsigned number that practically no balance reaches, so the
    // answer is then 0.
    const uint64_t needed = uint64_t(amount);
    // Picks one currency that covers the whole amount, trying the preferred one first; the two are
    // never combined. For 500 with 300 gold and 800 tickets the answer is the ticket type whatever
    // the preference, and with 600 of each the preference decides. 0 means that neither suffices.
    auto pick = [needed](uint64_t coin, uint64_t ticket, int32_t coinType, int32_t ticketType,
                         bool ticketFirst) -> int32_t {
        if (ticketFirst) {
            if (ticket >= needed)
                return ticketType;
            return coin >= needed ? coinType : 0;
        }
        if (coin >= needed)
            return coinType;
        return ticket >= needed ? ticketType : 0;
    };
    switch (costType) {
    case CURRENCY_GOLD: return currency.nGold >= needed ? CURRENCY_GOLD : 0;
    case CURRENCY_GOLDTICKET:
        return pick(currency.nGold, currency.nGoldTicket, CURRENCY_GOLD, CURRENCY_GOLDTICKET,
                    preferTickets && preferTickets[0]);
    case CURRENCY_SILVER: return currency.nSilver >= needed ? CURRENCY_SILVER : 0;
    case CURRENCY_SILVERTICKET:
        return pick(currency.nSilver, currency.nSilverTicket, CURRENCY_SILVER, CURRENCY_SILVERTICKET,
                    preferTickets && preferTickets[1]);
    default: return 0;
    }
}

// --- Vendor settings -------------------------------------------------------

std::string GetUpdateDirectory()
{
    std::string directory = ExecutableDirectory();
    size_t bin = directory.rfind("bin\\");
    const size_t binSlash = directory.rfind("bin/");
    if (bin == std::string::npos || (binSlash != std::string::npos && binSlash > bin))
        bin = binSlash;
    if (bin != std::string::npos)
        directory.replace(bin, std::string::npos, "update");
    return directory;
}

bool IsVendorConfigEnabled()
{
    const std::string file = GetUpdateDirectory() + "\\UseVendorCfg.ini";
    // The switch lies in the update folder, apart from the settings it turns on, which are in
    // OperatorSet.ini beside the executable. A missing file or key reads as 0, which means off.
    return GetPrivateProfileIntA("VendorSet", "UseVendorCfg", 0, file.c_str()) != 0;
}

std::string GetVendorSetting(const char* key)
{
    char value[1024] = {};
    // Windows cuts a value that does not fit, leaving at most 1023 characters and the terminator.
    // A missing key gives an empty text, which OpenConfiguredPage takes as "not set".
    GetPrivateProfileStringA("VendorSetting", key, "", value, sizeof(value), OperatorSetFile().c_str());
    return value;
}

int32_t GetCameraParam(const char* key, int32_t defaultValue)
{
    // The Windows call returns an unsigned number; the cast restores a negative setting or a
    // negative default.
    return int32_t(GetPrivateProfileIntA("Game_Camera_Param", key, defaultValue, OperatorSetFile().c_str()));
}

bool UseCustomGoldRateFormat()
{
    // Two switches must be on: the general one in the update folder, then the key in
    // OperatorSet.ini.
    if (!IsVendorConfigEnabled())
        return false;
    return GetPrivateProfileIntA("VendorSetting", "UseCstmGoldRateFMT", 0, OperatorSetFile().c_str()) != 0;
}

void OpenChargePage()
{
    // The first key is read from the vendor settings, the second from the string table when the
    // vendor has none.
    OpenConfiguredPage("ChargeUrl", "IDS_URL_CHARGE");
}

// With a vendor ChargeUrl this opens the same page as OpenChargePage; the two differ only in their
// string-table address.
void OpenAccountCenterPage()
{
    // The vendor settings have no key of its own for the account centre.
    OpenConfiguredPage("ChargeUrl", "IDS_URL_ACCOUNT_CENTER");
}

void OpenOfficialPage()
{
    OpenConfiguredPage("Official", "IDS_URL_OFFICIAL");
}

bool OpenWebAddress(const char* address)
{
    if (!address || !(StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://"))) {
        // The address comes from a settings file or the string table: only
        // web pages are handed to the shell, never a program or a file.
        if (g_pLTClient)
            g_pLTClient->DebugPrint("Refused to open a page that is not an http or https address\n");
        return false;
    }
    ShellOpen(address);
    // True means only that the address was handed to the shell; whether a browser opened is not
    // checked.
    return true;
}

void ResetGuiTextCaches()
{
    // Assigning a fresh object clears the texts together with their flags, so each group is looked
    // up again at its next use. Without this call, cached texts and colours would not follow a
    // change of string table or styles, while the uncached look-ups would.
    Cache() = GuiTextCache();
}
