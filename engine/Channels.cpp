// A poly WAV's channels written apart, in one pass over the source.

#include "engine/Channels.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <future>
#include <limits>
#include <map>

#include "engine/Messages.h"
#include "engine/Paths.h"
#include "engine/PieceHeader.h"
#include "engine/PieceNames.h"
#include "engine/Plan.h"
#include "engine/WaveMetadata.h"

namespace korvane {

namespace {

constexpr std::size_t kChunkHead = static_cast<std::size_t>(kChunkHeaderBytes);
constexpr std::size_t kFirstChunk = static_cast<std::size_t>(kFirstChunkOffset);
// fmt body offsets: channels, byte rate, block alignment; the extensible form's mask.
constexpr std::size_t kFmtChannels = 2;
constexpr std::size_t kFmtByteRate = 8;
constexpr std::size_t kFmtBlockAlign = 12;
constexpr std::size_t kFmtChannelMask = 20;
constexpr std::size_t kFmtExtensibleBody = 40;
// Source bytes read at a time: large enough that the reads cost little, small enough to stay in
// the processor's caches while each group's samples are gathered from them.
constexpr std::size_t kPassBytes = std::size_t{4} << 20;
constexpr std::size_t kMaxNameBytes = 255;

// The position in the table is the bit's number in the channel mask: bit 0 (value 1) is FL, bit 3
// (value 8) is LFE. SpeakerName depends on this order.
constexpr std::array<const char*, 18> kSpeakers = {"FL",  "FR",  "FC",  "LFE", "BL",  "BR",
                                                   "FLC", "FRC", "BC",  "SL",  "SR",  "TC",
                                                   "TFL", "TFC", "TFR", "TBL", "TBC", "TBR"};

// Stores the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped without a
// check.
void PutLe16(char* bytes, std::uint32_t value) {
    bytes[0] = static_cast<char>(value);
    bytes[1] = static_cast<char>(value >> 8);
}

Failure ListError(std::string_view text, const std::string& why) {
    return {ErrorCode::kRefused, {}, 0, "the channel list \"" + std::string(text) + "\": " + why};
}

}  // namespace

// Commas part the files and plus signs join channels within one, so 1+2,3 gives the groups {0, 1}
// and {2}: numbers count from 1 in the text and from 0 in the result. A channel may go into
// several files, but at most once into each.
Parsed<std::vector<ChannelGroup>> ParseChannelList(std::string_view text, int channelCount) {
    std::vector<ChannelGroup> groups(1);
    // The loop also runs with at equal to the text's length, so that an empty text or a comma at
    // the end gives an empty number, which is refused. After the last number at is one past the
    // length and the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find_first_of(",+", at), text.size());
        const std::string_view number = text.substr(at, end - at);
        int channel = 0;
        const auto [last, error] =
            std::from_chars(number.data(), number.data() + number.size(), channel);
        // from_chars stops at the first character it can not use, so last is checked as well: 2x
        // parses as 2 with the x left over. The error covers numbers too large for an int.
        if (number.empty() || error != std::errc{} || last != number.data() + number.size()) {
            std::string why = "\"";
            why += number;
            why += "\" is not a channel number (give 1,2 or 1+2,3)";
            return ListError(text, why);
        }
        if (channel < 1 || channel > channelCount) {
            return ListError(text, "there is no channel " + std::string(number) +
                                       ", the file has " + std::to_string(channelCount));
        }
        ChannelGroup& group = groups.back();
        if (std::find(group.begin(), group.end(), channel - 1) != group.end()) {
            return ListError(text,
                             "channel " + std::to_string(channel) + " stands twice in one file");
        }
        // The order given is kept, because it becomes the order of the samples in each written
        // frame: 2+1 swaps a pair.
        group.push_back(channel - 1);
        if (end < text.size() && text[end] == ',') {
            groups.emplace_back();
        }
        at = end + 1;
    }
    return groups;
}

std::string ChannelNumbers(const ChannelGroup& group) {
    std::string text;
    for (const int channel : group) {
        if (!text.empty()) {
            text += '+';
        }
        text += std::to_string(channel + 1);
    }
    return text;
}

std::vector<ChannelGroup> EveryChannel(int channelCount) {
    std::vector<ChannelGroup> groups;
    // A negative count would become a huge size in the cast; it is taken as 0 and gives no groups.
    groups.reserve(static_cast<std::size_t>(std::max(channelCount, 0)));
    for (int channel = 0; channel < channelCount; ++channel) {
        groups.push_back({channel});
    }
    return groups;
}

// Channels take the mask's set bits from the lowest up: with mask 0x33 (bits 0, 1, 4 and 5)
// channel 2 gets 0x10. A channel beyond the last set bit gets 0.
std::uint32_t SpeakerBit(std::uint32_t mask, int channel) {
    int seen = 0;
    // The bit is shifted out of its 32 bits to 0, which ends the loop. The counter moves on set
    // bits alone, since && skips its right side for the others.
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1U) {
        if ((mask & bit) != 0 && seen++ == channel) {
            return bit;
        }
    }
    return 0;
}

// With mask 0x33 channel 2 has the bit 0x10, which is entry 4, BL. No bit, or one above the
// table's 18 names, gives an empty name.
std::string SpeakerName(std::uint32_t mask, int channel) {
    const std::uint32_t bit = SpeakerBit(mask, channel);
    for (std::size_t i = 0; i < kSpeakers.size(); ++i) {
        if (bit == 1U << i) {
            return kSpeakers[i];
        }
    }
    return {};
}

std::optional<std::string> ChannelSplitRefusal(const SourceMetadata& metadata) {
    const WavLayout& layout = metadata.layout;
    // The channel count is known not to be 0 before the remainder is taken. Each sample must fill
    // whole bytes: a block of 6 bytes for 2 channels passes, one of 5 does not.
    if (!IsOneFrameFormat(layout) || layout.nChannels == 0 ||
        layout.nBlockAlign % layout.nChannels != 0) {
        return std::string(msg::kChannelsNotFrames);
    }
    const bool hasFmt = std::any_of(metadata.chunks.begin(), metadata.chunks.end(),
                                    [](const HeaderChunk& c) { return c.id == kFmtId; });
    // The new headers are made by walking the chunks and rewriting the fmt body, so neither can be
    // missing.
    if (!metadata.chunksKnown || !hasFmt) {
        return "The WAV file's chunks can not be told apart, its channels can not be written "
               "apart!";
    }
    return std::nullopt;
}

// Takes the first fmt chunk. Without one the body stays empty, and GroupFmtBody, which writes into
// it at fixed offsets, must not be called; ChannelSplitRefusal has to pass first.
ChannelSource ReadChannelSource(const SourceMetadata& metadata) {
    ChannelSource source;
    for (const HeaderChunk& chunk : metadata.chunks) {
        if (chunk.id == kFmtId) {
            const auto body =
                metadata.header.begin() + static_cast<std::ptrdiff_t>(chunk.offset + kChunkHead);
            source.fmtBody.assign(body, body + chunk.size);
            break;
        }
    }
    const std::vector<char>& fmt = source.fmtBody;
    // The length is tested before the format tag is read, so a short or empty body is not read
    // past its end and simply has no mask.
    source.extensible =
        fmt.size() >= kFmtExtensibleBody &&
        ReadLe16(reinterpret_cast<const unsigned char*>(fmt.data())) == kFormatExtensible;
    source.mask = source.extensible ? ReadLe32(fmt.data() + kFmtChannelMask) : 0;
    const WavLayout& layout = metadata.layout;
    source.bytesPerSample = layout.nChannels > 0 ? layout.nBlockAlign / layout.nChannels : 0;
    return source;
}

// Keeps the source's fmt body and recomputes what depends on the number of channels. Two 3-byte
// channels at 48000 Hz get a block alignment of 6 and a byte rate of 288000, whatever the source
// had.
std::vector<char> GroupFmtBody(const ChannelSource& source, const ChannelGroup& group) {
    std::vector<char> body = source.fmtBody;
    const auto channels = static_cast<std::uint32_t>(group.size());
    const std::uint32_t blockAlign = channels * static_cast<std::uint32_t>(source.bytesPerSample);
    const std::uint32_t rate = ReadLe32(body.data() + 4);
    PutLe16(body.data() + kFmtChannels, channels);
    PutLe32(body.data() + kFmtByteRate, rate * blockAlign);
    PutLe16(body.data() + kFmtBlockAlign, blockAlign);
    if (source.extensible) {
        // A mask lists its speakers in the order of their bits: a group in another order, or
        // with a channel the mask does not name, gets none.
        std::uint32_t mask = 0;
        std::uint32_t last = 0;
        // With a source mask of 0x3F the group {0, 1} gets 0x3. The group {1, 0} meets bit 1 after
        // bit 2 and gets 0: one channel out of order clears the mask for the whole group.
        for (const int channel : group) {
            const std::uint32_t bit = SpeakerBit(source.mask, channel);
            if (bit == 0 || bit <= last) {
                mask = 0;
                break;
            }
            mask |= bit;
            last = bit;
        }
        PutLe32(body.data() + kFmtChannelMask, mask);
    }
    return body;
}

namespace {

// A value as it may stand in a file name: "/" and control characters become "-".
std::string SafeName(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        // Compared as unsigned, or UTF-8 bytes from 0x80 up, negative where char is signed, would
        // be taken for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F) {
            c = '-';
        }
    }
    return out;
}

// Ignores ASCII case without asking the locale, so .WAV and .Wav count too.
bool EndsWithWav(std::string_view text) {
    if (text.size() < 4) {
        return false;
    }
    std::string tail(text.substr(text.size() - 4));
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return tail == ".wav";
}

// The name template filled for one piece, or why the template can not be read.
Parsed<std::string> FillChannelTemplate(std::string_view text, const ChannelPiece& piece,
                                        const std::string& stem) {
    const auto refuse = [text](const std::string& why) {
        return Failure{ErrorCode::kRefused,
                       {},
                       0,
                       "the name template \"" + std::string(text) + "\": " + why,
                       0};
    };
    std::string name;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F) {
            return refuse("it names a file, so it holds no \"/\" nor a control character");
        }
        // Doubled braces are tested before tokens, so {{c}} gives the text {c} and not a channel
        // number.
        if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c) {
            name.push_back(c);
            ++at;
        } else if (c == '{') {
            const std::size_t close = text.find('}', at);
            // A brace that is not closed gives an empty token, which ends in the refusal below;
            // where at is set to close, close is therefore a real position.
            const std::string_view token =
                close == std::string_view::npos ? "" : text.substr(at + 1, close - at - 1);
            if (token == "source") {
                name += SafeName(stem);
            } else if (token == "channel") {
                name += SafeName(piece.channelName);
            } else if (token == "c") {
                name += ChannelNumbers(piece.group);
            } else {
                return refuse("the tokens are {source} {channel} {c} (write {{ and }} for braces)");
            }
            at = close;
        } else if (c == '}') {
            return refuse("a \"}\" closes no token (write \"}}\" for the brace itself)");
        } else {
            name.push_back(c);
        }
    }
    // The template is tested, not the filled name: {source} with the stem a.wav gives a.wav.wav.
    return EndsWithWav(text) ? name : name + ".wav";
}

}  // namespace

// Fills and checks the names of all pieces before it stores a path, so after a refusal the pieces
// still have the paths they came with.
std::optional<Failure> NameChannelPieces(ChannelPlan& plan, std::string_view templateText,
                                         const std::string& sourcePath, const std::string& folder) {
    if (templateText.empty()) {
        return Failure{ErrorCode::kRefused, {}, 0, "the name template \"\": it is empty", 0};
    }
    const std::string stem = StemOf(sourcePath);
    std::vector<std::string> names;
    // Each name with the index of the first piece that gave it, so that the message can tell both
    // files of a clash.
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        const Parsed<std::string> name = FillChannelTemplate(templateText, plan.pieces[i], stem);
        if (!name) {
            return name.Error();
        }
        std::string why;
        // Filled names end in .wav in some case, so 4 bytes or fewer leave nothing before the
        // ending: {channel} with an empty channel name gives just .wav and is refused.
        if (name->size() <= 4 || name->size() > kMaxNameBytes) {
            why += "it gives file ";
            why += std::to_string(i + 1);
            why += " an empty name or one longer than 255 bytes";
        } else if (const auto [at, added] = seen.emplace(*name, i); !added) {
            why += "it gives files ";
            why += std::to_string(at->second + 1);
            why += " and ";
            why += std::to_string(i + 1);
            why += " the same name \"";
            why += *name;
            why += "\"; {c} tells channels apart";
        }
        if (!why.empty()) {
            std::string text = "the name template \"";
            text += templateText;
            text += "\": ";
            text += why;
            return Failure{ErrorCode::kRefused, {}, 0, text, 0};
        }
        names.push_back(*name);
    }
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        plan.pieces[i].outputPath = JoinPath(folder, names[i]);
    }
    return std::nullopt;
}

// Composes a header for the entire source, then copies it chunk by chunk, putting in the group's
// fmt body and, where the piece has one, its own iXML. A replaced body may differ in length and
// shift the chunks behind it, so the offsets of fact and ds64 are taken anew from the output.
HeaderImage ComposeChannelHeader(const SourceMetadata& metadata, const ChannelSource& source,
                                 const ChannelPiece& piece) {
    // The whole source's timeline: every marker stays, the time reference is unchanged.
    PlannedPiece whole;
    whole.endFrame = std::numeric_limits<std::int64_t>::max();
    const HeaderImage image = ComposePieceHeader(metadata, whole);
    const std::vector<char>& in = image.bytes;
    // The last 8 bytes are the data chunk's id and size. They stay out of the loop and are
    // appended after it, so that the samples can follow directly.
    const std::size_t dataChunk = in.size() - kChunkHead;
    HeaderImage out{{in.begin(), in.begin() + kFirstChunk}, image.layout};
    // Offsets from the composed header would be wrong once chunks move; -1 stays where the loop
    // meets no such chunk.
    out.layout.nFactOffset = -1;
    out.layout.nDs64Offset = -1;
    for (std::size_t at = kFirstChunk; at + kChunkHead <= dataChunk;) {
        const std::uint32_t id = ReadLe32(in.data() + at);
        const std::uint32_t size = ReadLe32(in.data() + at + 4);
        const std::size_t body = at + kChunkHead;
        ChunkBytes bytes(in.begin() + static_cast<std::ptrdiff_t>(body),
                         in.begin() + static_cast<std::ptrdiff_t>(body + size));
        const auto offset = static_cast<std::int64_t>(out.bytes.size());
        if (id == kFmtId) {
            bytes = GroupFmtBody(source, piece.group);
        } else if (id == kIxmlId && piece.ixml) {
            bytes = *piece.ixml;
        } else if (id == kFactId) {
            // The two offsets differ in kind: the one for fact points at the chunk's body, the one
            // for ds64 at the chunk's start. Both rest on offset being taken before AppendChunk
            // makes the output longer.
            out.layout.nFactOffset = offset + kChunkHeaderBytes;
        } else if (id == kDs64Id) {
            out.layout.nDs64Offset = offset;
        }
        AppendChunk(out.bytes, id, bytes);
        // Goes by the size in the composed header, not by that of a replaced body, because at
        // walks the old bytes.
        at = NextChunkIn(in.data(), in.size(), body, size);
    }
    out.bytes.insert(out.bytes.end(), in.end() - kChunkHead, in.end());
    const auto channels = static_cast<std::uint16_t>(piece.group.size());
    // The layout has to match the new bytes, as PieceHeaderFields is later given it to fill in the
    // sizes. The header's size is taken after the last byte is appended.
    out.layout.nChannels = channels;
    out.layout.nBlockAlign = channels * source.bytesPerSample;
    out.layout.nByteRate =
        out.layout.nSampleRate * static_cast<std::uint32_t>(out.layout.nBlockAlign);
    out.layout.nFmtSize = static_cast<std::int32_t>(source.fmtBody.size());
    out.layout.nHeaderSize = static_cast<std::int64_t>(out.bytes.size());
    return out;
}

namespace {

// Room after the read and gathered bytes, so that a 3-byte sample can move as 4 bytes.
constexpr std::size_t kSlack = 8;

// Copies one channel's samples of width bytes from frames of srcStride bytes into frames of
// dstStride bytes; a fixed width lets the compiler move each sample in one or two loads.
template <std::size_t Width>
void CopyColumn(const char* src, std::size_t srcStride, char* dst, std::size_t dstStride,
                std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        std::memcpy(dst + f * dstStride, src + f * srcStride, Width);
    }
}

// Picks the copy with a fixed width for the common sample sizes; other widths take a memcpy whose
// length is known only at run time, with the same result.
void CopyColumnOf(std::size_t width, const char* src, std::size_t srcStride, char* dst,
                  std::size_t dstStride, std::size_t frames) {
    switch (width) {
        case 1:
            return CopyColumn<1>(src, srcStride, dst, dstStride, frames);
        case 2:
            return CopyColumn<2>(src, srcStride, dst, dstStride, frames);
        case 3:
            // Samples one after the other: each moves as 4 bytes, its fourth overwritten by the
            // next sample (the last one's lands in the slack).
            if (dstStride == 3) {
                // This needs the frames to go upward, so that each stray byte is written before
                // the sample that replaces it. The last source sample may also be loaded one byte
                // past the frames, so the input buffer has slack too.
                return CopyColumn<4>(src, srcStride, dst, dstStride, frames);
            }
            // In a wider frame the fourth byte belongs to another channel. In a pair, the second
            // channel's sample fills bytes 3 to 5, and a fourth byte would spoil byte 6, the first
            // channel's next sample, which is already gathered.
            return CopyColumn<3>(src, srcStride, dst, dstStride, frames);
        case 4:
            return CopyColumn<4>(src, srcStride, dst, dstStride, frames);
        case 8:
            return CopyColumn<8>(src, srcStride, dst, dstStride, frames);
        default:
            for (std::size_t f = 0; f < frames; ++f) {
                std::memcpy(dst + f * dstStride, src + f * srcStride, width);
            }
    }
}

}  // namespace

namespace {

// One stretch of the source read and gathered: each group's sample bytes of frames frames.
struct GatheredBatch {
    std::vector<char> in;
    std::vector<std::vector<char>> out;
    // The buffers are sized for a full read plus slack, so this count, not their size, tells how
    // much of them holds samples.
    std::size_t frames = 0;
};

// Reads and gathers the stretch of the pass that starts at sample byte done.
class BatchGatherer {
  public:
    // Keeps references to wav and groups, which must outlive it, and divides by the block
    // alignment, which must not be 0. Frames of 6 bytes give 4194304 / 6 = 699050 whole frames a
    // read; a frame larger than the pass is still read one at a time.
    BatchGatherer(const OpenedWav& wav, const ChannelSource& source,
                  const std::vector<ChannelGroup>& groups)
        : wav_(wav),
          groups_(groups),
          block_(static_cast<std::size_t>(wav.layout.nBlockAlign)),
          width_(static_cast<std::size_t>(source.bytesPerSample)),
          framesPerRead_(std::max<std::size_t>(kPassBytes / block_, 1)),
          total_(wav.totalFrames * static_cast<std::int64_t>(block_)) {}

    std::int64_t Total() const { return total_; }
    // The bytes of one frame in the group's file: two channels of 3 bytes give 6.
    std::size_t Stride(std::size_t group) const { return groups_[group].size() * width_; }

    // False when the source could not give the bytes.
    bool Gather(std::int64_t done, GatheredBatch& batch) const {
        batch.in.resize(framesPerRead_ * block_ + kSlack);
        batch.out.resize(groups_.size());
        // The last stretch may be shorter. The total and a full read are both multiples of the
        // frame size, so no stretch splits a frame.
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
            total_ - done, static_cast<std::int64_t>(framesPerRead_ * block_)));
        const std::int64_t got =
            wav_.source->ReadAt(wav_.layout.nHeaderSize + done, batch.in.data(), wanted);
        // A short read counts as a failure just as -1 does; DeinterleavePass tells the two apart
        // by SystemError().
        if (got != static_cast<std::int64_t>(wanted)) {
            return false;
        }
        batch.frames = wanted / block_;
        // Gathers one channel at a time, k being its place in the group's frame. With the group
        // {2, 0} and 3-byte samples, source byte 6 goes to output byte 0 and source byte 0 to
        // output byte 3.
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            batch.out[g].resize(framesPerRead_ * Stride(g) + kSlack);
            for (std::size_t k = 0; k < groups_[g].size(); ++k) {
                const auto channel = static_cast<std::size_t>(groups_[g][k]);
                CopyColumnOf(width_, batch.in.data() + channel * width_, block_,
                             batch.out[g].data() + k * width_, Stride(g), batch.frames);
            }
        }
        return true;
    }

    std::int64_t BatchBytes(const GatheredBatch& batch) const {
        return static_cast<std::int64_t>(batch.frames * block_);
    }

  private:
    const OpenedWav& wav_;
    const std::vector<ChannelGroup>& groups_;
    // The order of these members matters: the constructor computes framesPerRead_ and total_ from
    // block_, and members are initialised in the order they are declared.
    std::size_t block_;
    std::size_t width_;
    std::size_t framesPerRead_;
    std::int64_t total_;
};

}  // namespace

// Reads the samples once, front to back, and hands each group its share of every stretch in the
// order of groups. The sink sees consecutive bytes for each output, so appending them is enough.
// With no frames nothing is read or handed over, and the result is an empty Failure.
Failure DeinterleavePass(const OpenedWav& wav, const ChannelSource& source,
                         const std::vector<ChannelGroup>& groups, ChannelSink& sink,
                         const CutHooks& hooks) {
    const BatchGatherer gatherer(wav, source, groups);
    const std::int64_t total = gatherer.Total();
    // The next stretch is read and gathered on another thread while this one is written, so that
    // the gathering costs no time beside the writes.
    GatheredBatch batches[2];
    const auto gather = [&gatherer, &batches](std::int64_t done, int slot) {
        return gatherer.Gather(done, batches[slot]);
    };
    // Declared after the gatherer and the batches, so it is destroyed before them. The future of a
    // std::async thread waits for it when destroyed, so a return in the middle of the loop does
    // not leave a thread filling buffers that are gone.
    std::future<bool> next;
    if (total > 0) {
        // The library may choose to defer the work; it then runs inside next.get(), with the same
        // result but without overlapping the writes.
        next = std::async(std::launch::async | std::launch::deferred, gather, 0, 0);
    }
    for (std::int64_t done = 0, slot = 0; done < total; slot ^= 1) {
        // get() also waits until the batch is complete, so its buffers can be read from here on.
        if (!next.get()) {
            // A read that failed says why; one that came back short met the file's new end.
            const int error = wav.source->SystemError();
            return {error != 0 ? ErrorCode::kCanNotReadSource : ErrorCode::kSourceEndedEarly,
                    wav.path, error};
        }
        const GatheredBatch& batch = batches[slot];
        const std::int64_t after = done + gatherer.BatchBytes(batch);
        // Begun before the writes and aimed at the other slot, so the batch being written is left
        // alone. After the last stretch nothing is begun, as no further turn would collect it.
        if (after < total) {
            next = std::async(std::launch::async | std::launch::deferred, gather, after,
                              static_cast<int>(slot ^ 1));
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (!sink.Take(g, batch.out[g].data(), batch.frames * gatherer.Stride(g))) {
                // Carries no path, since the sink knows which output failed; WriteChannelFiles
                // fills it in.
                return {ErrorCode::kCanNotWriteOutput};
            }
        }
        done = after;
        if (hooks.progress) {
            hooks.progress(done, total);
        }
        // Asked once each group has its bytes of the stretch, so the outputs stop at the same
        // frame. After the last stretch it is not asked: the samples are all written, and a stop
        // would throw away a finished pass.
        if (done < total && hooks.stopRequested && hooks.stopRequested()) {
            return {ErrorCode::kStopped};
        }
    }
    return {};
}

namespace {

// Hands each group's bytes to its output file; remembers which one failed.
class FileChannelSink final : public ChannelSink {
  public:
    explicit FileChannelSink(std::span<ByteSink* const> outputs) : outputs_(outputs) {}

    bool Take(std::size_t output, const char* bytes, std::size_t size) override {
        if (!outputs_[output]->Write(bytes, size)) {
            failed_ = output;
            return false;
        }
        return true;
    }
    std::size_t Failed() const { return failed_; }

  private:
    std::span<ByteSink* const> outputs_;
    // Has a meaning only after Take returned false; until then the 0 names no failure.
    std::size_t failed_ = 0;
};

// Works in three steps: headers that claim no samples, then the samples, then the pad byte and the
// true sizes. Images, outputs and the plan's pieces must have the same order, as one index serves
// them all.
Failure WriteChannelFiles(const OpenedWav& wav, const ChannelSource& source,
                          const ChannelPlan& plan, const std::vector<HeaderImage>& images,
                          const CutHooks& hooks, std::span<ByteSink* const> outputs) {
    std::vector<ChannelGroup> groups;
    for (std::size_t i = 0; i < images.size(); ++i) {
        groups.push_back(plan.pieces[i].group);
        std::vector<char> header = images[i].bytes;
        // Until the samples are in, the file claims none.
        PatchFields(PieceHeaderFields(images[i].layout, 0, 0, 0), 0, header.data(),
                    static_cast<std::int64_t>(header.size()));
        if (!outputs[i]->Write(header.data(), header.size())) {
            return {ErrorCode::kCanNotWriteOutput, plan.pieces[i].outputPath,
                    outputs[i]->SystemError()};
        }
    }
    FileChannelSink sink(outputs);
    if (Failure failure = DeinterleavePass(wav, source, groups, sink, hooks)) {
        if (failure.code == ErrorCode::kCanNotWriteOutput) {
            failure = {ErrorCode::kCanNotWriteOutput, plan.pieces[sink.Failed()].outputPath,
                       outputs[sink.Failed()]->SystemError()};
        }
        return failure;
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        // 1001 frames of 3-byte mono make 3003 bytes. RIFF chunks are padded to an even length,
        // and the pad byte is not counted in the chunk's size, so bytes goes into the header
        // unchanged.
        const std::int64_t bytes = wav.totalFrames * images[i].layout.nBlockAlign;
        // The sizes are written last, so a header does not claim samples before they and the pad
        // byte are in.
        if (!WritePadByte(*outputs[i], bytes) ||
            !WriteHeaderFields(*outputs[i],
                               PieceHeaderFields(images[i].layout, 0, bytes, wav.totalFrames))) {
            return {ErrorCode::kCanNotWriteOutput, plan.pieces[i].outputPath,
                    outputs[i]->SystemError()};
        }
    }
    return {};
}

}  // namespace

// Reads the metadata and composes every header before ExecuteOutputs is called, so a source that
// can not be read or split is refused before any output is asked for.
CutResult ExecuteChannelPlan(const OpenedWav& wav, const ChannelPlan& plan, const CutHooks& hooks) {
    CutResult result;
    result.pieceCount = static_cast<int>(plan.pieces.size());
    SourceMetadata metadata;
    // The source pointer is tested first, so a wav without one is reported as EBADF instead of
    // being followed.
    if (!wav.source || !ReadSourceMetadata(*wav.source, wav.layout, metadata)) {
        result.failure = {ErrorCode::kCanNotReadSource, wav.path,
                          wav.source ? wav.source->SystemError() : EBADF};
        return result;
    }
    // Must pass before the steps below, which count on a fmt chunk and on a block that divides
    // evenly among the channels.
    if (ChannelSplitRefusal(metadata)) {
        result.failure = {ErrorCode::kChannelsNotFrames, wav.path, 0};
        return result;
    }
    const ChannelSource source = ReadChannelSource(metadata);
    std::vector<HeaderImage> images;
    OutputsRequest request{{&wav}, {}, plan.askBeforeReplacing};
    // Headers and paths are added in the order of the pieces, which is what lets WriteChannelFiles
    // match them by index.
    for (const ChannelPiece& piece : plan.pieces) {
        images.push_back(ComposeChannelHeader(metadata, source, piece));
        request.outputPaths.push_back(piece.outputPath);
    }
    // The function passed borrows the locals by reference, so it has to run before ExecuteOutputs
    // returns.
    return ExecuteOutputs(request, hooks, [&](std::span<ByteSink* const> outputs) {
        return WriteChannelFiles(wav, source, plan, images, hooks, outputs);
    });
}

}  // namespace korvane
