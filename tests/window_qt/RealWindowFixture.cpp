/*
 * Runs the real main window from a test and checks the WAV pieces that a cut writes. ShowWindowFor
 * comes first: it sets the window pointer that the clicking and typing helpers use, and keeps the
 * source bytes that ExpectFrames later compares with a piece. Both sides of that comparison go
 * through SampleDataOf, so headers play no part in it.
 */
#include "RealWindowFixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace korvane::windowtest {

test::Bytes SampleDataOf(const test::Bytes& wav) {
    const auto le32 = [&wav](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(wav[at + i]) << (8 * i);
        }
        return value;
    };
    // The chunks start after the 12-byte RIFF header; the condition keeps the 8 bytes of id and
    // size readable.
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::uint32_t size = le32(at + 4);
        if (std::equal(wav.begin() + static_cast<std::ptrdiff_t>(at),
                       wav.begin() + static_cast<std::ptrdiff_t>(at) + 4, "data")) {
            // A declared size may exceed the bytes present: 100 declared with 60 left gives 60.
            const std::size_t available = wav.size() - (at + 8);
            const auto begin = wav.begin() + static_cast<std::ptrdiff_t>(at + 8);
            return {begin,
                    begin + static_cast<std::ptrdiff_t>(std::min<std::size_t>(size, available))};
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + std::size_t{size} + (size & 1);
    }
    return {};
}

std::optional<ChosenFile> PickingChoosers::ChooseFileToOpen(const FileChooserRequest&) {
    return ChosenFile{path, std::filesystem::path(path).filename().string()};
}

// Everything comes from the Qt platform except the file chooser. The members are built in the
// order the header declares them, so platform_ must stay after what it is made from and before
// app_ and dlg_.
RealWindowTest::RealWindowTest()
    : qtPlatform_(events_, media_, decoders_),
      platform_{qtPlatform_.platform().boxes,          choosers_,
                qtPlatform_.platform().shell,          qtPlatform_.platform().settings,
                qtPlatform_.platform().windows,        events_,
                qtPlatform_.platform().previews,       media_,
                qtPlatform_.platform().silenceDialogs, qtPlatform_.platform().decoders},
      app_(platform_),
      dlg_(platform_, app_) {}

void RealWindowTest::ShowWindowFor(const test::Bytes& source, const std::string& name) {
    platform_.settings.SetRegistryKey("Morrowlake");
    source_ = source;
    choosers_.path = (folder_ / name).string();
    test::WriteFile(choosers_.path, source);
    window_ = CreateAndShow(dlg_);
    ASSERT_NE(window_, nullptr);
}

// A failed assertion here returns from this helper only; the calling test runs on.
void RealWindowTest::Click(int id) {
    auto* button = qobject_cast<QAbstractButton*>(window_->Form().Control(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void RealWindowTest::SetField(int id, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(window_->Form().Control(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromStdString(text));
}

void RealWindowTest::StartCut(int id) {
    BoxAnswerer answerer;
    Click(id);
    // The cut may end after the click returns, hence the wait for its box.
    ASSERT_TRUE(WaitUntil([&] { return !answerer.Boxes().empty(); }));
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"Splitting is done!"});
}

void RealWindowTest::ExpectFrames(const std::filesystem::path& path, std::int64_t first,
                                  std::int64_t end) const {
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // Block align, low byte first, at offset 32 of a canonical header. For 16-bit stereo it is 4,
    // so frames [1, 3) are bytes 4 to 12.
    const std::size_t frameBytes = source_.at(32) | std::size_t{source_.at(33)} << 8;
    const test::Bytes samples = SampleDataOf(source_);
    const auto from = static_cast<std::ptrdiff_t>(frameBytes) * first;
    const auto to = static_cast<std::ptrdiff_t>(frameBytes) * end;
    // Keeps the range inside the source before iterators are formed from it.
    ASSERT_LE(to, static_cast<std::ptrdiff_t>(samples.size())) << path;
    const test::Bytes piece = SampleDataOf(test::ReadFile(path));
    EXPECT_EQ(static_cast<std::ptrdiff_t>(piece.size()), to - from) << path;
    // The size is tested first because std::equal would read past the source's samples if the
    // piece were too long.
    EXPECT_TRUE(piece.size() == static_cast<std::size_t>(to - from) &&
                std::equal(piece.begin(), piece.end(), samples.begin() + from))
        << path << " should hold frames " << first << " to " << end;
}

}  // namespace korvane::windowtest
