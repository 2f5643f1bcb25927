#pragma once

// Proof that written files hold what they should: each is read back and its sample bytes hashed
// beside the source bytes they were copied from, and its MD5s taken for a manifest. The hashes
// themselves come from the caller (the engine knows no hash library), through Digest.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Channels.h"
#include "engine/CutHooks.h"
#include "engine/Failure.h"
#include "engine/OpenWav.h"
#include "engine/Plan.h"

namespace korvane {

// A running hash of bytes.
class Digest {
  public:
    virtual ~Digest() = default;
    virtual void Update(const void* bytes, std::size_t size) = 0;
    // The hash of everything given, in lower-case hexadecimal; the digest is done with then.
    virtual std::string Hex() = 0;
};
using DigestMaker = std::function<std::unique_ptr<Digest>()>;

// What proving a set of files went through: a failure (reading) or a stop, or which files differ.
struct ProofResult {
    Failure failure;
    std::vector<std::string> differing;  // the files whose samples are not the source's

    bool Done() const { return !failure && differing.empty(); }
};

// The hashes of what each piece of plan should hold: the source's sample bytes of its range.
ProofResult ExpectedCutHashes(const OpenedWav& wav, const CutPlan& plan, const DigestMaker& hash,
                              const CutHooks& hooks, std::vector<std::string>& hashes);
// The same for the files of a channel plan: each group's samples, gathered in one pass.
ProofResult ExpectedChannelHashes(const OpenedWav& wav, const ChannelPlan& plan,
                                  const DigestMaker& hash, const CutHooks& hooks,
                                  std::vector<std::string>& hashes);
// The hash of the pieces' sample bytes one after the other, as a join of them holds them.
ProofResult ExpectedJoinHash(std::vector<OpenedWav>& pieces, const DigestMaker& hash,
                             const CutHooks& hooks, std::string& joined);

// One written file read back once, front to back.
struct FileProof {
    std::string path;
    std::int64_t frames = 0;
    std::string samplesHash;  // by ReadBack's hash; empty without one
    std::string fileMd5;      // of the whole file; empty without an MD5
    std::string samplesMd5;   // of its sample bytes alone
};

// Opens path as a WAV file and hashes it: its sample bytes by hash, the whole file and its
// sample bytes by md5; either maker may be empty.
ProofResult ReadBack(const std::string& path, const DigestMaker& hash, const DigestMaker& md5,
                     const CutHooks& hooks, FileProof& proof);

// Reads back every file at paths and compares its samples' hash with expected (one for each
// file, in order; empty: nothing to compare); proofs gets what was read.
ProofResult ProveFiles(const std::vector<std::string>& paths,
                       const std::vector<std::string>& expected, const DigestMaker& hash,
                       const DigestMaker& md5, const CutHooks& hooks,
                       std::vector<FileProof>& proofs);

// A manifest that md5sum -c accepts in the files' folder: for each file "MD5  NAME" (NAME its
// file name, escaped as md5sum escapes a backslash or a line break), after comment lines giving
// its frames and the MD5 of its sample bytes alone.
std::string ManifestText(const std::vector<FileProof>& proofs);

}  // namespace korvane
