// The help page against the window's command table: it names every menu and command, and every
// key as the menus and the "Keyboard shortcuts" list spell it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/WindowCommands.h"
#include "res/Commands.h"

namespace korvane {
namespace {

std::string HelpPage() {
    std::ifstream file(KORVANE_HELP_PAGE);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(HelpPageTest, NamesEveryMenuCommandAndKeyOfTheWindow) {
    const std::string page = HelpPage();
    ASSERT_FALSE(page.empty()) << KORVANE_HELP_PAGE;
    for (const CommandRow& row : res::WindowCommands()) {
        const std::string name = CommandName(row);
        SCOPED_TRACE(name);
        if (row.menu) {
            EXPECT_NE(page.find(form::WithoutMnemonics(MenuTitle(*row.menu))), std::string::npos);
        }
        // The menus' items by their names; a key without an item by what it does.
        EXPECT_NE(page.find(name), std::string::npos) << "the help never names it";
        for (std::string_view key : row.keys) {
            if (!key.empty()) {
                EXPECT_NE(page.find("<kbd>" + std::string(key) + "</kbd>"), std::string::npos)
                    << "the help never shows the key " << key;
            }
        }
    }
}

}  // namespace
}  // namespace korvane
