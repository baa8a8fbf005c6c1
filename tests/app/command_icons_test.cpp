#include "app_fixture.h"

#include "app/command_icons.h"
#include "widgets/menu_commands.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Every command a tool bar shows, the 2D edit bar's horizontal layout (seam and waist lines)
// included.
std::vector<int> tool_bar_commands() {
    std::set<int> ids = {kCmdNewSeamLines, kCmdNewWaistLine};
    for (const auto* bar : {&main_tool_bar_commands(), &side_tool_bar_commands(), &combo_tool_bar_commands(),
                            &edit_2d_tool_bar_commands()})
        for (int id : *bar)
            if (id != 0) ids.insert(id);
    return {ids.begin(), ids.end()};
}

// Pixels an icon covers (alpha above half) at a size.
int covered_pixels(const wxBitmapBundle& bundle, int size) {
    wxImage image = bundle.GetBitmap(wxSize(size, size)).ConvertToImage();
    if (!image.IsOk()) return -1;
    int covered = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!image.HasAlpha() || image.GetAlpha(x, y) > 127) ++covered;
    return covered;
}

std::string rgba_bytes(const wxBitmapBundle& bundle) {
    wxImage image = bundle.GetBitmap(wxSize(kCommandIconSize, kCommandIconSize)).ConvertToImage();
    std::string bytes(reinterpret_cast<const char*>(image.GetData()), image.GetWidth() * image.GetHeight() * 3);
    if (image.HasAlpha())
        bytes.append(reinterpret_cast<const char*>(image.GetAlpha()), image.GetWidth() * image.GetHeight());
    return bytes;
}

}  // namespace

TEST(CommandIcons, EveryToolBarButtonHasAnIcon) {
    for (int id : tool_bar_commands()) {
        SCOPED_TRACE(std::string(command_label(id)) + " " + std::to_string(id));
        const wxBitmapBundle icon = command_icon(id);
        ASSERT_TRUE(icon.IsOk());
        const wxBitmap bitmap = icon.GetBitmap(wxSize(kCommandIconSize, kCommandIconSize));
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetWidth(), kCommandIconSize);
        EXPECT_GT(covered_pixels(icon, kCommandIconSize), 0);
    }
}

// Our own drawings stand in for the desktop's icons too, so each must be there and visible on
// its own: a pictogram that nanosvg cannot parse comes out empty.
TEST(CommandIcons, OwnPictogramsDrawAtEverySize) {
    for (int id : tool_bar_commands()) {
        SCOPED_TRACE(std::string(command_label(id)) + " " + std::to_string(id));
        const wxBitmapBundle icon = own_command_icon(id);
        ASSERT_TRUE(icon.IsOk());
        EXPECT_EQ(icon.GetDefaultSize(), wxSize(kCommandIconSize, kCommandIconSize));
        for (int size : {16, 24, 48}) {
            const int covered = covered_pixels(icon, size);
            // A recognisable drawing, neither a speck nor a filled square.
            EXPECT_GT(covered, size * size / 10) << "at " << size;
            EXPECT_LT(covered, size * size) << "at " << size;
        }
    }
}

TEST(CommandIcons, ButtonsOfDifferentCommandsLookDifferent) {
    std::map<std::string, int> seen;
    for (int id : tool_bar_commands()) {
        auto [it, fresh] = seen.emplace(rgba_bytes(own_command_icon(id)), id);
        EXPECT_TRUE(fresh) << command_label(id) << " looks like " << command_label(it->second);
    }
}

TEST(CommandIcons, CommandsWithoutAButtonHaveNone) {
    EXPECT_FALSE(command_icon(kCmdOptions).IsOk());
    EXPECT_FALSE(own_command_icon(0).IsOk());
}
