// Folding names to one case, and asking a folder whether it does.

#include "engine/CaseFolding.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace korvane {

namespace {

constexpr int kMostProbeNames = 10;

// The lower case of one code point of the ranges FoldCase covers.
char32_t FoldedCodePoint(char32_t c) {
    const bool asciiUpper = c >= U'A' && c <= U'Z';
    const bool latin1Upper = c >= 0xC0 && c <= 0xDE && c != 0xD7;
    const bool greekUpper = c >= 0x391 && c <= 0x3AB && c != 0x3A2;
    const bool cyrillicUpper = c >= 0x410 && c <= 0x42F;
    if (asciiUpper || latin1Upper || greekUpper || cyrillicUpper) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    // Latin Extended-A pairs each capital with the small letter after it, but for a few odd ones.
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x178 && c != 0x17F) {
        return (c % 2 == (oddPairs ? 1U : 0U)) ? c + 1 : c;
    }
    return c == 0x178 ? 0xFF : c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string FoldCase(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const auto lead = static_cast<std::uint8_t>(name[at]);
        // Two-byte sequences hold every letter folded here; anything else is kept as it stands.
        const bool twoBytes = (lead & 0xE0) == 0xC0 && at + 1 < name.size() &&
                              (static_cast<std::uint8_t>(name[at + 1]) & 0xC0) == 0x80;
        if (!twoBytes) {
            folded += lead < 0x80 ? static_cast<char>(FoldedCodePoint(lead)) : name[at];
            ++at;
            continue;
        }
        const char32_t c =
            (char32_t{lead} & 0x1F) << 6 | (static_cast<std::uint8_t>(name[at + 1]) & 0x3F);
        AppendUtf8(folded, FoldedCodePoint(c));
        at += 2;
    }
    return folded;
}

bool FolderFoldsCase(int folder) {
    for (int tries = 0; tries < kMostProbeNames; ++tries) {
        std::uint64_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            random = static_cast<std::uint64_t>(::getpid()) << 16 ^ static_cast<unsigned>(tries);
        }
        char lower[48];
        char upper[48];
        (void)std::snprintf(lower, sizeof lower, ".korvane-case-%016llx.probe",
                            static_cast<unsigned long long>(random));
        (void)std::snprintf(upper, sizeof upper, ".KORVANE-CASE-%016llX.PROBE",
                            static_cast<unsigned long long>(random));
        // The other spelling must be free before the probe is made: found after, it is the probe.
        // (A user-space file system may give each spelling an inode of its own.)
        struct stat other {};
        if (::fstatat(folder, upper, &other, AT_SYMLINK_NOFOLLOW) == 0) {
            continue;
        }
        const int fd = ::openat(folder, lower, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        const bool folds = ::fstatat(folder, upper, &other, AT_SYMLINK_NOFOLLOW) == 0;
        (void)::close(fd);
        (void)::unlinkat(folder, lower, 0);
        return folds;
    }
    return false;
}

}  // namespace korvane
