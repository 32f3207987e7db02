// CHUDRes: the style and resource manager. A master style list names the
// string table, the resource-id table and four style sheets; from the sheets
// it builds four tables of styles keyed by id (colour, BG, split and font
// styles), each answering unknown ids with its entry 10000. It keeps the
// cache of loaded fonts, the reference-counted dynamic BG styles, and writes
// the font report "Font.txt" when it goes.
//
// Master list ("HUD\HUDRes.xml"):
//   <Root><StringTable xmlfile="..."/><StringResID xmlfile="..."/>
//         <ColorStyle xmlfile="..."/><BGStyle xmlfile="..."/>
//         <SplitStyle xmlfile="..."/><FontStyle xmlfile="..."/></Root>
// Sheets: <Root> with one element per record of the sheet's tag:
//   <ColorStyle id=".."><ItemColor><Normal color="0xAARRGGBB"/>...</ItemColor>...</ColorStyle>
//   <BGStyle id=".." dynamic="0"><ItemBG texturefile=".."><Normal x y width height/>...</ItemBG>...</BGStyle>
//   <SplitStyle id=".."><Normal texturefile=".."><Piece00 x y width height/>...<Piece22/></Normal>...</SplitStyle>
//   <FontStyle id=".." file=".." size=".." itialic bold shadow shadow_x shadow_y outline antialiase/>
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HUDStyles.h"

class TiXmlDocument;
class TiXmlElement;

class CHUDRes {
public:
    CHUDRes();
    // Frees the styles, then writes "Font.txt" and destroys the fonts.
    ~CHUDRes();
    CHUDRes(const CHUDRes&) = delete;
    CHUDRes& operator=(const CHUDRes&) = delete;

    // Reads the master list (resource root + file) and the string table it
    // names; true when both succeed.
    bool LoadResList(const char* fileName);
    bool OpenResList(const char* path);
    // The resource-id table and the four sheets; 1 on success (at once when
    // done before).
    int InitRes();
    bool IsLoaded() const { return m_bLoaded != 0; }

    // Counts, over the process, the changes of the styles the Get*Style
    // calls answer: a sheet read, a manager made or destroyed. A style
    // pointer kept at one count is the one answered while it stays.
    static uint32_t GetStyleChanges();

    // Id 10000 gives the sheet's default; an unknown id too.
    const HUDColorStyle* GetColorStyle(int32_t id) const;
    const HUDBGStyle* GetBGStyle(int32_t id) const;
    const HUDSplitStyle* GetSplitStyle(int32_t id) const;
    const HUDFontStyle* GetFontStyle(int32_t id) const;
    // The "Normal" colour of colour set 0 (0xFFFFFFFF without any style).
    uint32_t GetColor(int32_t id) const;

    int HasItemBG(int32_t id) const;
    // The dynamic BG style with its textures loaded (on the first acquire),
    // or null when unknown or a texture does not load.
    HUDBGStyle* AcquireItemBG(int32_t id);
    // The count left; the textures go with the last user.
    int32_t ReleaseItemBG(const HUDBGStyle* style);

    // The font of that path, size, italic and bold (the render mode is not
    // compared), made and kept on first use; null when it does not load.
    CHUDFont* GetFont(const char* path, int32_t pixelSize, int italic, int bold, int32_t renderMode);
    void PurgeFonts();
    // PurgeFonts every "FontUpdateFreq" minutes.
    void PurgeFontsPeriodic();

    // The smallest of 10, 12, 14, 16 not below n; 20 above 16.
    static int32_t SnapFontSize(int32_t size);

    // Tests and the test bed: the fonts in creation order.
    size_t GetFontCount() const { return m_Fonts.size(); }
    CHUDFont* GetFontAt(size_t index) const { return index < m_Fonts.size() ? m_Fonts[index].font : nullptr; }
    const std::string& GetFontPathAt(size_t index) const { return m_Fonts[index].path; }
    // "Font.txt" in the game folder.
    void WriteFontReport() const;

    static constexpr const char* kFontReport = "Font.txt";

private:
    enum ESheet { kColorSheet, kBGSheet, kSplitSheet, kFontSheet };
    bool LoadSheet(ESheet sheet, const char* fileName);
    bool ReadColorStyle(TiXmlElement* element);
    bool ReadBGStyle(TiXmlElement* element);
    bool ReadSplitStyle(TiXmlElement* element);
    bool ReadFontStyle(TiXmlElement* element);
    static bool ReadPiece(TiXmlElement* element, int32_t textureWidth, int32_t textureHeight, HTEXTURE texture,
                          HUDStylePiece& piece);
    bool ReadBGSet(TiXmlElement* element, bool dynamic, HUDBGTextureSet& set, std::string& file);
    bool ReadSplitState(TiXmlElement* element, HUDStylePiece (&pieces)[9]);
    const char* MasterFile(const char* tag) const;

    std::unique_ptr<TiXmlDocument> m_pMaster;
    TiXmlElement* m_pMasterRoot = nullptr;
    int m_bLoaded = 0;
    std::map<int32_t, HUDColorStyle*> m_ColorStyles;
    std::map<int32_t, HUDBGStyle*> m_BGStyles;
    std::map<int32_t, HUDSplitStyle*> m_SplitStyles;
    std::map<int32_t, HUDFontStyle*> m_FontStyles;
    std::map<int32_t, HUDItemBG> m_ItemBGs;
    const HUDColorStyle* m_pDefaultColor = nullptr;
    const HUDBGStyle* m_pDefaultBG = nullptr;
    const HUDSplitStyle* m_pDefaultSplit = nullptr;
    const HUDFontStyle* m_pDefaultFont = nullptr;
    struct CachedFont {
        std::string path;
        CHUDFont* font;
    };
    std::vector<CachedFont> m_Fonts;
    // Every record read, also those whose id was already taken.
    std::vector<std::unique_ptr<HUDColorStyle>> m_OwnedColors;
    std::vector<std::unique_ptr<HUDBGStyle>> m_OwnedBGs;
    std::vector<std::unique_ptr<HUDSplitStyle>> m_OwnedSplits;
    std::vector<std::unique_ptr<HUDFontStyle>> m_OwnedFonts;
    bool m_bPurgeStarted = false;
    uint32_t m_LastPurge = 0;
};

// Built on first use; destroyed at module exit or by DestroyHUDRes.
CHUDRes* GetHUDRes();
void DestroyHUDRes();
