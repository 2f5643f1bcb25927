/*
 * Gives the path and layout of the open file, or shared empty ones when none is open.
 */
#include "ui/SourceFile.h"

#include <utility>

namespace korvane {

namespace {

// Static objects, because the accessors return references that must outlive the call.
const std::string kNoPath;
const WavLayout kNoLayout;

}  // namespace

SourceFile::SourceFile(std::shared_ptr<OpenedWav> wav, std::int64_t length100Ns, std::string title)
    : m_wav(std::move(wav)), m_length100Ns(length100Ns), m_title(std::move(title)) {}

const std::string& SourceFile::Path() const {
    return m_wav ? m_wav->path : kNoPath;
}

const WavLayout& SourceFile::Layout() const {
    return m_wav ? m_wav->layout : kNoLayout;
}

}  // namespace korvane
