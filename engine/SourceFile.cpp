/*
 * Opens source files for reading, and answers what a path names on disk. A failed open becomes one
 * message, shown in a dialog or application box as the caller asks, and a null result. The two
 * path queries hold no file open: they use stat, which follows symbolic links.
 */
#include "engine/SourceFile.h"

#include <sys/stat.h>

#include "engine/Messages.h"

namespace korvane {

std::unique_ptr<ByteSource> OpenSourceFile(const std::string& path, Reporter& reporter,
                                           ReportAs reportAs) {
    OpenFailure failure = OpenFailure::kNone;
    int error = 0;
    std::unique_ptr<FileSource> source = FileSource::Open(path, failure, error);
    if (source) {
        return source;
    }
    const char* text = failure == OpenFailure::kFolder       ? msg::kSourceIsFolder
                       : failure == OpenFailure::kNotRegular ? msg::kSourceNotRegular
                                                             : msg::kCanNotOpenWav;
    if (reportAs == ReportAs::kDialog) {
        reporter.DialogBox(text, msg::kCaptionError, {path, error});
    } else {
        reporter.ApplicationBox(text, {path, error});
    }
    return nullptr;
}

bool NamesSameFile(const std::string& pathA, const std::string& pathB) {
    struct stat a {};
    struct stat b {};
    // If either path can't be examined the answer is false, so a path not yet created matches
    // nothing.
    if (::stat(pathA.c_str(), &a) != 0 || ::stat(pathB.c_str(), &b) != 0) {
        return false;
    }
    // An inode number is unique only within its device.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

PathKind KindOfPath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return PathKind::kAbsent;
    }
    return S_ISREG(info.st_mode) ? PathKind::kRegularFile : PathKind::kOther;
}

}  // namespace korvane
