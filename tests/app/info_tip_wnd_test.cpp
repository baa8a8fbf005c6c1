/*
 * Checks how the tip splits its text into lines, what size it takes, what it draws and where it
 * appears. The fixture makes a fresh tip under the main frame for each of its tests; widths are
 * compared with text measured in the tip's own font, and drawings are read back as pixels from an
 * off-screen bitmap. One test does without the fixture, to look at a tip that has no window yet.
 */
#include "app_fixture.h"

#include "widgets/info_tip_wnd.h"
#include "app/main_frame.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <memory>

namespace {

struct InfoTip : ::testing::Test {
    void SetUp() override {
        tip = std::make_unique<CInfoTipWnd>();
        ASSERT_TRUE(tip->Create(g_main_frame));
    }
    void TearDown() override {
        // Destroy leaves the deletion to wxWidgets, so the pointer must let go without deleting a
        // second time; the pumped events let a postponed deletion finish before the next test.
        tip->Destroy();
        tip.release();
        pump_events(2);
    }
    // Width a one-line text takes in the tip's font.
    int text_width(const wxString& text) {
        wxMemoryDC dc;
        dc.SetFont(tip->GetFont());
        return dc.GetTextExtent(text).x;
    }
    // The tip drawn off screen.
    wxImage drawn() {
        wxBitmap bitmap(tip->GetClientSize(), 24);
        wxMemoryDC dc(bitmap);
        tip->DrawTip(dc);
        // The bitmap has to leave the DC before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    std::unique_ptr<CInfoTipWnd> tip;
};

// Grey has equal red, green and blue, so the red channel alone gives the shade.
int grey(const wxImage& image, int x, int y) { return image.GetRed(x, y); }

}  // namespace

TEST(InfoTipConstruction, MakesNoWindowUntilCreated) {
    // The time slider only constructs and destroys its tip.
    CInfoTipWnd tip;
    EXPECT_EQ(tip.GetHandle(), nullptr);
    EXPECT_TRUE(tip.HasShadow());
    // Splitting into lines needs no window, so text may be set before Create.
    tip.SetText("a\nb");
    EXPECT_EQ(tip.Lines().size(), 2u);
}

TEST_F(InfoTip, SizeFollowsLinesSeparatorsAndShadow) {
    struct Case {
        const char* text;
        int textLines;
        int separators;
        size_t entries;
    };
    const Case cases[] = {
        {"one", 1, 0, 1},
        {"one\ntwo\nthree", 3, 0, 3},
        {"one\n\nthree", 3, 0, 3},     // the empty line is one blank line
        {"one\n\rx\nthree", 2, 1, 3},  // a separator line is 5 pixels, not a line
        {"", 1, 0, 1},
    };
    // A line that starts with a carriage return is the separator, and its own text adds no height:
    // the fourth case comes to two line heights, one separator, two borders and, when switched on,
    // the shadow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (bool shadow : {true, false}) {
            tip->SetShadow(shadow);
            tip->SetText(wxString::FromUTF8(c.text));
            EXPECT_EQ(tip->Lines().size(), c.entries);
            const int extra = shadow ? CInfoTipWnd::kShadow : 0;
            EXPECT_EQ(tip->GetSize().y, c.textLines * tip->LineHeight() + 2 * CInfoTipWnd::kBorder +
                                            c.separators * CInfoTipWnd::kSeparatorHeight + extra);
        }
    }
    tip->SetShadow(true);
    tip->SetText("short\nthe widest line of all\nmid");
    // The widest line sets the width, wherever it stands in the text.
    EXPECT_EQ(tip->GetSize().x, text_width("the widest line of all") + 2 * CInfoTipWnd::kBorder + 10 + CInfoTipWnd::kShadow);
    EXPECT_GE(tip->LineHeight(), tip->GetCharHeight());
}

TEST_F(InfoTip, IconLinesAreMeasuredWithoutTheirMarkAndDrawTheirIcon) {
    // Two 8 x 8 icons: red, then green.
    wxImage strip(16, 8);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 8; ++y) strip.SetRGB(x, y, x < 8 ? 255 : 0, x < 8 ? 0 : 255, 0);
    ASSERT_TRUE(tip->SetImageList(wxBitmap(strip), 8, 0));
    // The two digits after the mark number the icons from 0, so 01 is the second, green one.
    const wxString iconLine = wxString(CInfoTipWnd::kIconMark) + "01" + "wide text";
    tip->SetText(iconLine);
    // The icon column is the icon and 3 pixels.
    EXPECT_EQ(tip->GetSize().x, text_width("wide text") + 8 + 3 + 2 * CInfoTipWnd::kBorder + 10 + CInfoTipWnd::kShadow);
    EXPECT_GE(tip->LineHeight(), 8);

    const wxImage image = drawn();
    // The icon is centred in the line's height; the 4 added to both coordinates lands in its
    // middle, away from its edges.
    const int iconY = CInfoTipWnd::kBorder + (tip->LineHeight() - 8) / 2 + 4;
    const int x = CInfoTipWnd::kBorder + 4;
    EXPECT_EQ(image.GetGreen(x, iconY), 255) << "icon 01 (green) drawn at x = 3";
    // A white background would also give 255 in green, so red has to be 0 as well.
    EXPECT_EQ(image.GetRed(x, iconY), 0);
}

TEST_F(InfoTip, ShadowIsACheckerAlongBottomAndRight) {
    tip->SetText("shadowed tip\nsecond line");
    const wxImage image = drawn();
    const int w = image.GetWidth(), h = image.GetHeight();
    // Neighbouring shadow pixels alternate dark and light, in both strips.
    for (auto [x, y] : {std::pair{w - 3, h / 2}, std::pair{w / 2, h - 3}}) {
        // Starting three pixels in from the edge keeps the neighbours at x + 1 and y + 1 inside
        // the bitmap. Equal pixels on the diagonal tell a checker from stripes.
        EXPECT_NE(grey(image, x, y), grey(image, x + 1, y));
        EXPECT_NE(grey(image, x, y), grey(image, x, y + 1));
        EXPECT_EQ(grey(image, x, y), grey(image, x + 1, y + 1));
    }
    const wxBitmap& pattern = CInfoTipWnd::ShadowPattern();
    const wxImage bits = pattern.ConvertToImage();
    ASSERT_EQ(bits.GetWidth(), 8);
    // Row 0 is 0xAA: the leftmost pixel is set (dark); row 1 is 0x55.
    EXPECT_LT(bits.GetRed(0, 0), bits.GetRed(1, 0));
    EXPECT_GT(bits.GetRed(0, 1), bits.GetRed(1, 1));
}

TEST_F(InfoTip, ShowAtKeepsTheTipOnTheScreen) {
    const int screenW = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    const int screenH = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    tip->ShowAt(100, 120, "middle");
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->GetScreenPosition(), wxPoint(100, 120));

    tip->ShowAt(screenW - 4, 130, "near the right edge of the screen");
    const wxRect right = tip->GetScreenRect();
    // GetRight is the last column inside the rectangle, hence the + 1.
    EXPECT_EQ(right.GetRight() + 1, screenW) << "moved left, fully visible";
    EXPECT_EQ(right.y, 130);

    tip->ShowAt(140, screenH - 5, "near the bottom\nof the screen");
    const wxRect bottom = tip->GetScreenRect();
    EXPECT_EQ(bottom.x, 140);
    EXPECT_EQ(bottom.GetBottom() + 1, screenH - CInfoTipWnd::kScreenBottomMargin);
}

TEST_F(InfoTip, SameTextAtSamePlaceDoesNothingUntilHidden) {
    tip->ShowAt(200, 200, "tip");
    // Moving the window behind the tip's back shows that a repeat is judged by the place last
    // asked for, not by where the window stands.
    tip->Move(400, 400);
    tip->ShowAt(200, 200, "tip");
    EXPECT_EQ(tip->GetScreenPosition(), wxPoint(400, 400)) << "unchanged text and place: nothing";
    tip->ShowAt(200, 200, "other tip");
    EXPECT_EQ(tip->GetScreenPosition(), wxPoint(200, 200));

    tip->Hide();
    EXPECT_FALSE(tip->IsShown());
    EXPECT_TRUE(tip->GetText().empty());
    // Hide emptied the text, so this repeat of the last text and place counts as new and shows the
    // tip again.
    tip->ShowAt(200, 200, "other tip");
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->GetText(), "other tip");
}
