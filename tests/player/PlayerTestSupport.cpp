/*
 * Gives player tests a fixture on fake services, plus doubles for the services a player should
 * leave alone. Each double records a non-fatal test failure and, where a result is due, returns a
 * harmless one, so the test runs on but ends as failed. The fixture registers its media first,
 * OpenFile then builds a player on the shared platform and owner, and Session reaches the session
 * behind it.
 */
#include "tests/player/PlayerTestSupport.h"

#include <algorithm>

namespace korvane::testing {

std::optional<ChosenFile> UnusedChoosers::ChooseFileToOpen(const FileChooserRequest&) {
    ADD_FAILURE() << "the player never asks for a file";
    return std::nullopt;
}
std::optional<ChosenFile> UnusedChoosers::ChooseFileToSave(const FileChooserRequest&) {
    ADD_FAILURE() << "the player never asks for a file";
    return std::nullopt;
}
std::optional<std::string> UnusedChoosers::ChooseFolder(const Window*, std::string_view,
                                                        std::string_view) {
    ADD_FAILURE() << "the player never asks for a folder";
    return std::nullopt;
}
bool UnusedShell::OpenUrl(std::string_view, std::function<void()>) {
    ADD_FAILURE() << "the player never opens an address";
    return false;
}
bool UnusedShell::OpenFile(std::string_view, std::function<void()>) {
    ADD_FAILURE() << "the player never opens a file with the desktop";
    return false;
}
std::string UnusedShell::HelpPagePath(std::string_view) const {
    ADD_FAILURE() << "the player has no help";
    return {};
}
void UnusedSettings::SetRegistryKey(std::string_view) {
    ADD_FAILURE() << "the player keeps no settings";
}
std::string UnusedSettings::GetProfileString(std::string_view, std::string_view,
                                             std::string_view defaultValue) {
    ADD_FAILURE() << "the player keeps no settings";
    // Hands back the caller's default, as a store without that entry would, so the code under test
    // goes on along its normal path.
    return std::string(defaultValue);
}
bool UnusedSettings::WriteProfileString(std::string_view, std::string_view, std::string_view) {
    ADD_FAILURE() << "the player keeps no settings";
    return false;
}
std::unique_ptr<MainWindowView> UnusedWindows::CreateMainWindow(const form::DialogTemplate&,
                                                                MainWindowController&) {
    ADD_FAILURE() << "the player makes no windows";
    return nullptr;
}
void UnusedWindows::RunAboutBox(const Window*, const AboutBoxContent&) {
    ADD_FAILURE() << "the player makes no windows";
}

// Runs before any SetUp, so a derived fixture can already open these files there.
PlayerTest::PlayerTest() {
    media.AddFile(kSongPath, fakes::FakeMediaFile{60 * kSecond});
    media.AddFile(kMoviePath, fakes::FakeMediaFile{10 * kSecond, 320, 240});
}

PlayerTest::~PlayerTest() {
    // As the main window does: Close first, then delete.
    if (player && player->State() != PlayerState::STATE_CLOSED) {
        // Skipped when the test has closed the player itself, so Close does not run a second time.
        player->Close();
    }
    player.reset();
}

bool PlayerTest::OpenFile(const std::string& path) {
    // The new player is constructed before the assignment destroys an earlier one, and nothing
    // here closes that one; a test that opens twice calls Close in between.
    player = std::make_unique<TestPlayer>(platform, owner);
    return player->Open(path);
}

fakes::FakeMediaSession& PlayerTest::Session() const {
    fakes::FakeMediaSession* session = media.LastSession();
    EXPECT_NE(session, nullptr);
    return *session;
}

std::vector<fakes::MediaStep> StepsSince(const fakes::FakeMediaBackend& media, std::size_t first) {
    std::vector<fakes::MediaStep> steps = media.Steps();
    // The clamp keeps the end iterator inside the list: of 5 steps, first = 3 leaves the last 2,
    // and first = 9 leaves none.
    steps.erase(steps.begin(),
                steps.begin() + static_cast<std::ptrdiff_t>(std::min(first, steps.size())));
    return steps;
}

}  // namespace korvane::testing
