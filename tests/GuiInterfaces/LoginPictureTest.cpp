// The login window as the login road's player fills it, painted by the test
// bed's rasteriser into a PNG: the painted frame reads back as the window's
// texts, with the account in the clear and the password hidden, and every
// glyph of its captions and boxes shows the pixels that FreeType renders for
// it, whole (a caption wider than its control loses its cut pixels).
#include "GuiTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "DlgLogin.h"
#include "GlyphPicture.h"
#include "HUDEditBox.h"
#include "HUDFactoryMgr.h"
#include "HUDFont.h"
#include "HUDRes.h"
#include "HUDScreen.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class LoginPictureTest : public guitest::GuiTest {};

TEST_F(LoginPictureTest, TheFilledLoginWindowPaintsIntoAPngWhoseFrameReadsBack)
{
    m_pBed->WriteFile("HUD/ProductStrings.xml", ReadFile(std::string(KYV_DATA_SOURCE_DIR) + "/HUD/StringTable.xml"));
    LoadStringTable("HUD\\ProductStrings.xml");
    m_pBed->WriteFile("HUD/DlgLogin.xml", ReadFile(std::string(KYV_DATA_SOURCE_DIR) + "/HUD/DlgLogin.xml"));
    auto* login = new DlgLogin(nullptr, 30110, HUD_RECT());
    ASSERT_TRUE(GetFactoryMgr()->LoadDialogLayout(login, "DlgLogin.xml"));
    m_pDialog->Show(false);
    ASSERT_TRUE(m_pScreen->AddWindow(login));
    login->Show(true);

    // Clicked and typed as the player does.
    const auto clickAt = [&](CHUDWindow* control) {
        const HUD_RECT rect = control->GetScreenRect();
        m_pBed->Click(rect.x + rect.width / 2, rect.y + rect.height / 2);
    };
    clickAt(login->GetAccountBox());
    EXPECT_EQ(m_pBed->Type(u"player01"), 8);
    clickAt(login->GetPasswordBox());
    EXPECT_EQ(m_pBed->Type(u"secret99"), 8);
    const CHudFrame& frame = m_pBed->Frame();

    const std::vector<std::u16string> texts = m_pBed->DecodeText(frame);
    const auto shows = [&](const std::u16string& text) {
        for (const std::u16string& line : texts)
            if (line.find(text) != std::u16string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(shows(u"player01")) << texts.size();
    EXPECT_TRUE(shows(u"********"));
    EXPECT_TRUE(shows(u"Log in"));
    EXPECT_TRUE(shows(u"Remember account"));
    EXPECT_FALSE(shows(u"secret99"));

    // The picture: the bed's screen, with the window painted over the
    // background.
    const CHudImage picture = m_pBed->Rasterise(frame, 0xFF202020);
    const std::string path = ::testing::TempDir() + "kyv_login_picture.png";
    ASSERT_TRUE(picture.SavePng(path));
    const std::string png = ReadFile(path);
    std::remove(path.c_str());
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // The glyphs over what lies beneath them: the frame painted without its
    // glyph pages' quads, and each glyph FreeType renders laid over it in
    // its quad's colour, in draw order.
    CHudFrame bare = frame;
    for (CRecordedDraw& draw : bare.m_Draws) {
        CTextureSnapshot texture;
        if (draw.m_hTexture && m_pBed->Engine().GetTexture(draw.m_hTexture, &texture) &&
            texture.m_Format == TEXFMT_ARGB4444)
            draw.m_Quads.clear();
    }
    CHudImage expected = m_pBed->Rasterise(bare, 0xFF202020);
    const CHUDFont* font = GetHUDRes()->GetFontStyle(kHUDDefaultStyleId)->font;
    CGlyphPainter reference(m_pBed->GameFolder() + "/Fonts/DejaVuSans.ttf", font->GetSize(), false);
    ASSERT_TRUE(reference.IsLoaded());
    const std::vector<CHudDecodedGlyph> glyphs = m_pBed->DecodeGlyphs(frame);
    std::vector<CGlyphPainter::Quad> quads;
    for (const CHudDecodedGlyph& glyph : glyphs) {
        CGlyphPainter::Quad quad;
        ASSERT_TRUE(reference.Paint(expected, glyph.m_Char, glyph.m_OriginX, glyph.m_OriginY, glyph.m_Color, &quad));
        quads.push_back(quad);
    }
    EXPECT_GT(glyphs.size(), 40u) << "the captions and the two boxes";
    for (size_t i = 0; i < glyphs.size(); ++i)
        EXPECT_EQ(CountDifferentPixels(picture, expected, quads[i]), 0u)
            << "'" << char(glyphs[i].m_Char) << "' at " << quads[i].x << "," << quads[i].y;
}

} // namespace
