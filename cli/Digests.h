#pragma once

// The hashes korvane-split proves its files with: XXH3 (128 bits) from libxxhash, fast enough to
// read a file back at the disk's pace, and MD5 from nettle for manifests that md5sum checks.

#include <memory>

#include "engine/Proof.h"

namespace korvane::cli {

std::unique_ptr<Digest> MakeFastDigest();
std::unique_ptr<Digest> MakeMd5Digest();

}  // namespace korvane::cli
