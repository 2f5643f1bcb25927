// Written files read back and hashed beside the bytes they were copied from.

#include "engine/Proof.h"

#include <algorithm>

#include "engine/Paths.h"

namespace korvane {

namespace {

// Also the distance between two checks for a stop request.
constexpr std::size_t kReadBytes = std::size_t{1} << 20;

// An unset hook counts as no request to stop.
bool Stop(const CutHooks& hooks) {
    return hooks.stopRequested && hooks.stopRequested();
}

// Feeds bytes [from, to) of source to each digest given; false on a read error or a short read.
Failure FeedRange(ByteSource& source, std::int64_t from, std::int64_t to,
                  const std::vector<Digest*>& digests, const CutHooks& hooks,
                  std::vector<char>& buffer) {
    // The buffer belongs to the caller, so that successive ranges reuse one allocation.
    buffer.resize(kReadBytes);
    // An empty range succeeds without reading and leaves the digests as they were; ReadBack relies
    // on this when nothing follows the sample data.
    for (std::int64_t at = from; at < to;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(to - at, kReadBytes));
        const std::int64_t got = source.ReadAt(at, buffer.data(), wanted);
        // A short read fails too, as otherwise the hash would cover fewer bytes than the range
        // names.
        if (got != static_cast<std::int64_t>(wanted)) {
            return {ErrorCode::kCanNotReadSource, {}, source.SystemError()};
        }
        for (Digest* digest : digests) {
            digest->Update(buffer.data(), wanted);
        }
        at += got;
        // Asked only between buffers, so a range that has been read to its end succeeds even if a
        // stop came during its last read.
        if (at < to && Stop(hooks)) {
            return {ErrorCode::kStopped};
        }
    }
    return {};
}

// A read of wav that failed (or a stop), about wav.
ProofResult Outcome(Failure failure, const OpenedWav& wav) {
    // A stop is not the fault of a file, so it names none.
    if (!failure.Stopped()) {
        failure.path = wav.path;
    }
    return {std::move(failure), {}};
}

// Each group's samples into its own digest.
class DigestChannelSink final : public ChannelSink {
  public:
    // Keeps a reference: the digests must outlive the sink.
    explicit DigestChannelSink(std::vector<std::unique_ptr<Digest>>& digests) : digests_(digests) {}
    bool Take(std::size_t output, const char* bytes, std::size_t size) override {
        // The output number is the group's index, so the digests must stand in the order of the
        // groups.
        digests_[output]->Update(bytes, size);
        return true;
    }

  private:
    std::vector<std::unique_ptr<Digest>>& digests_;
};

// Doubles each backslash and turns a newline into a backslash and an n, which keeps a name on one
// manifest line. The flag is reset on each call and tells whether anything changed.
std::string Escaped(const std::string& name, bool& escaped) {
    std::string out;
    escaped = false;
    for (const char c : name) {
        if (c == '\\' || c == '\n') {
            out += c == '\\' ? "\\\\" : "\\n";
            escaped = true;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

ProofResult ExpectedCutHashes(const OpenedWav& wav, const CutPlan& plan, const DigestMaker& hash,
                              const CutHooks& hooks, std::vector<std::string>& hashes) {
    std::vector<char> buffer;
    // Hashes are added in plan order; after a failure the list holds those of the pieces finished
    // before it.
    hashes.clear();
    for (const PlannedPiece& piece : plan.pieces) {
        const std::unique_ptr<Digest> digest = hash();
        // Only samples are hashed, even if the piece's range begins in the header, to match what
        // ReadBack hashes of the written file.
        const std::int64_t from = std::max(piece.bytes.nStart, wav.layout.nHeaderSize);
        if (Failure failure =
                FeedRange(*wav.source, from, piece.bytes.nEnd, {digest.get()}, hooks, buffer)) {
            return Outcome(std::move(failure), wav);
        }
        hashes.push_back(digest->Hex());
    }
    return {};
}

ProofResult ExpectedChannelHashes(const OpenedWav& wav, const ChannelPlan& plan,
                                  const DigestMaker& hash, const CutHooks& hooks,
                                  std::vector<std::string>& hashes) {
    SourceMetadata metadata;
    if (!ReadSourceMetadata(*wav.source, wav.layout, metadata)) {
        return Outcome({ErrorCode::kCanNotReadSource, {}, wav.source->SystemError()}, wav);
    }
    std::vector<ChannelGroup> groups;
    std::vector<std::unique_ptr<Digest>> digests;
    // Both lists grow together, so a group and its digest share an index, and one pass over the
    // source serves them all.
    for (const ChannelPiece& piece : plan.pieces) {
        groups.push_back(piece.group);
        digests.push_back(hash());
    }
    DigestChannelSink sink(digests);
    if (Failure failure = DeinterleavePass(wav, ReadChannelSource(metadata), groups, sink, hooks)) {
        // The digests take every byte: only a read fails.
        return Outcome(failure.Stopped()
                           ? std::move(failure)
                           : Failure{ErrorCode::kCanNotReadSource, {}, wav.source->SystemError()},
                       wav);
    }
    // Cleared only once the pass has succeeded; a failure leaves the caller's list as it was.
    hashes.clear();
    for (const std::unique_ptr<Digest>& digest : digests) {
        hashes.push_back(digest->Hex());
    }
    return {};
}

ProofResult ExpectedJoinHash(std::vector<OpenedWav>& pieces, const DigestMaker& hash,
                             const CutHooks& hooks, std::string& joined) {
    std::vector<char> buffer;
    // One digest runs through all pieces, giving the hash of their samples laid end to end; the
    // order of the pieces therefore changes the result.
    const std::unique_ptr<Digest> digest = hash();
    for (OpenedWav& piece : pieces) {
        if (Failure failure = FeedRange(*piece.source, piece.layout.nHeaderSize, piece.dataEnd,
                                        {digest.get()}, hooks, buffer)) {
            return Outcome(std::move(failure), piece);
        }
    }
    joined = digest->Hex();
    return {};
}

// Reads the file once, front to back, feeding the whole-file MD5 and the sample digests together.
// An empty maker skips its digests and leaves their texts empty.
ProofResult ReadBack(const std::string& path, const DigestMaker& hash, const DigestMaker& md5,
                     const CutHooks& hooks, FileProof& proof) {
    OpenWavResult opened = OpenWav(path);
    if (opened.failure) {
        return {opened.failure, {}};
    }
    const OpenedWav& wav = opened.wav;
    // Filled in before hashing, so a later failure still leaves the path and frame count.
    proof = FileProof{path, wav.totalFrames, {}, {}, {}};
    const std::unique_ptr<Digest> samples = hash ? hash() : nullptr;
    const std::unique_ptr<Digest> fileMd5 = md5 ? md5() : nullptr;
    const std::unique_ptr<Digest> samplesMd5 = md5 ? md5() : nullptr;
    const std::vector<Digest*> whole =
        fileMd5 ? std::vector<Digest*>{fileMd5.get()} : std::vector<Digest*>{};
    std::vector<Digest*> inData = whole;
    for (Digest* digest : {samples.get(), samplesMd5.get()}) {
        if (digest != nullptr) {
            inData.push_back(digest);
        }
    }
    std::vector<char> buffer;
    const std::int64_t header = wav.layout.nHeaderSize;
    const std::int64_t size = wav.layout.nFileSize;
    // With a 44-byte header, data ending at 1044 and a size of 1052, the stretches are [0, 44),
    // [44, 1044) and [1044, 1052). They must stay in file order, because the MD5 of the whole file
    // depends on it.
    for (const auto& [from, to, digests] :
         {std::tuple{std::int64_t{0}, header, whole}, std::tuple{header, wav.dataEnd, inData},
          std::tuple{wav.dataEnd, size, whole}}) {
        if (Failure failure = FeedRange(*wav.source, from, to, digests, hooks, buffer)) {
            return Outcome(std::move(failure), wav);
        }
    }
    proof.samplesHash = samples ? samples->Hex() : "";
    proof.fileMd5 = fileMd5 ? fileMd5->Hex() : "";
    proof.samplesMd5 = samplesMd5 ? samplesMd5->Hex() : "";
    return {};
}

// An empty expected list means nothing is compared; otherwise it needs one hash per path, in the
// same order.
ProofResult ProveFiles(const std::vector<std::string>& paths,
                       const std::vector<std::string>& expected, const DigestMaker& hash,
                       const DigestMaker& md5, const CutHooks& hooks,
                       std::vector<FileProof>& proofs) {
    ProofResult result;
    proofs.assign(paths.size(), {});
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ProofResult read =
            ReadBack(paths[i], expected.empty() ? nullptr : hash, md5, hooks, proofs[i]);
        // Ends the run at the first file that cannot be read; differences found before it are not
        // returned.
        if (read.failure) {
            return read;
        }
        if (!expected.empty() && proofs[i].samplesHash != expected[i]) {
            // A difference is not a failure: the loop goes on, so the result lists every file that
            // differs.
            result.differing.push_back(paths[i]);
        }
    }
    return result;
}

std::string ManifestText(const std::vector<FileProof>& proofs) {
    std::string text;
    for (const FileProof& proof : proofs) {
        // What md5sum finds in the folder: only '/' separates the file system's names.
        const std::string name = EntryNameOf(proof.path);
        bool escaped = false;
        const std::string shown = Escaped(name, escaped);
        // md5sum skips lines that begin with #, so frame counts and sample hashes can sit beside
        // the checksums. Both hashes come from ReadBack, which needs an md5 maker to fill them.
        text += "# " + shown + ": " + std::to_string(proof.frames) + " frames, samples MD5 " +
                proof.samplesMd5 + "\n";
        // A leading backslash tells md5sum that the name on this line is escaped.
        text += (escaped ? "\\" : "") + proof.fileMd5 + "  " + shown + "\n";
    }
    return text;
}

}  // namespace korvane
