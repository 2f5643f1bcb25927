#pragma once

// The window benchmarks' choosers: "Open WAV" opens the one file they were given, whatever the
// window asks; nothing is saved or chosen as a folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Choosers.h"

namespace korvane::bench {

class OneFileChoosers final : public Choosers {
  public:
    explicit OneFileChoosers(std::string path) : path_(std::move(path)) {}
    std::optional<ChosenFile> ChooseFileToOpen(const FileChooserRequest& /*request*/) override {
        return ChosenFile{path_, std::filesystem::path(path_).filename().string()};
    }
    std::optional<ChosenFile> ChooseFileToSave(const FileChooserRequest& /*request*/) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseFolder(const Window* /*owner*/, std::string_view /*title*/,
                                            std::string_view /*initialFolder*/) override {
        return std::nullopt;
    }

  private:
    std::string path_;
};

}  // namespace korvane::bench
