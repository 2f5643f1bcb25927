// korvane-split channels, --verify, --manifest and join, run on poly files made in the test; every
// output's samples are checked against the source's byte by byte.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliTestSupport.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "ixml/Ixml.h"
#include "tests/support/Faults.h"
#include "tests/support/LoopMount.h"

namespace korvane::cli::test {
namespace {

namespace fs = std::filesystem;
using ::korvane::test::AppendLe32;
using ::korvane::test::PcmFormat;
using ::korvane::test::WavBuilder;

constexpr std::uint32_t kFrames = 3001;  // odd: a 24-bit mono file ends with a pad byte
constexpr std::uint32_t kMask51 = 0x3F;  // FL FR FC LFE BL BR

// A chunk found in a WAV file's bytes: where its body starts and how long it is.
struct FoundChunk {
    std::size_t body = 0;
    std::size_t size = 0;
};

// Walks the chunks from byte 12, behind the RIFF id, the size and the WAVE id, and returns the
// first one with this id. The loop needs eight readable bytes for a chunk header, so trailing
// bytes too few for one end the search.
std::optional<FoundChunk> FindChunk(const Bytes& wav, const std::string& id) {
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::size_t size = ReadLe32(wav, at + 4);
        if (std::string(wav.begin() + static_cast<std::ptrdiff_t>(at),
                        wav.begin() + static_cast<std::ptrdiff_t>(at + 4)) == id) {
            return FoundChunk{at + 8, size};
        }
        // A chunk of odd size is followed by a pad byte that its size does not count: 9003 bytes
        // of samples put the next header 8 + 9003 + 1 bytes further on.
        at += 8 + size + (size % 2);
    }
    return std::nullopt;
}

// Gives an empty vector for an absent chunk as well as for one without content, so callers check
// the size or read through at().
Bytes BodyOf(const Bytes& wav, const std::string& id) {
    const auto chunk = FindChunk(wav, id);
    if (!chunk) {
        return {};
    }
    const auto from = wav.begin() + static_cast<std::ptrdiff_t>(chunk->body);
    return {from, from + static_cast<std::ptrdiff_t>(chunk->size)};
}

// Reads the low byte first: 02 01 gives 0x0102, or 258. at() throws past the end, which fails the
// test instead of reading foreign memory.
std::uint16_t Le16(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// An extensible source (its fmt chunk first) with the channel mask given.
Bytes ExtensibleWav(const PcmFormat& format, std::uint32_t mask) {
    Bytes wav = WavBuilder().Fmt(format, 40).Data(kFrames).Build();
    // The fmt body starts at 12 + 8 = 20 and the channel mask stands 20 bytes into it, hence byte
    // 40 of the file. Another chunk in front of fmt would shift this.
    WriteLe32(wav, 20 + 20, mask);
    return wav;
}

Bytes TextBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Builds an iXML track list in which track i has i + 1 as both its channel and its interleave
// index. Names go in unescaped, so they must not contain characters such as & or <.
std::string TrackListXml(const std::vector<std::string>& names) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML>\n  <TRACK_LIST>\n"
        "    <TRACK_COUNT>" +
        std::to_string(names.size()) + "</TRACK_COUNT>\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        for (const std::string& part : {std::string("    <TRACK>\n      <CHANNEL_INDEX>"), n,
                                        std::string("</CHANNEL_INDEX>\n      <INTERLEAVE_INDEX>"),
                                        n, std::string("</INTERLEAVE_INDEX>\n      <NAME>"),
                                        names[i], std::string("</NAME>\n    </TRACK>\n")}) {
            xml += part;
        }
    }
    return xml + "  </TRACK_LIST>\n</BWFXML>\n";
}

// GoogleTest makes a new fixture for every test, so each one starts with its own folder and no
// output from another.
class ChannelsTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const Bytes& bytes) const {
        WriteFile(folder_ / name, bytes);
        return (folder_ / name).string();
    }
    // Only forms the path. The out folder is left for the command to create, which lets tests
    // check that a refused or dry run made none.
    std::string Out(const std::string& name) const { return (folder_ / "out" / name).string(); }

    // The file of group's channels must hold exactly those sample bytes of every source frame.
    static void ExpectChannels(const Bytes& source, const PcmFormat& format,
                               const std::vector<int>& group, const fs::path& path) {
        SCOPED_TRACE(path.string());
        const Bytes file = ReadFile(path);
        const Bytes fmt = BodyOf(file, "fmt ");
        const auto data = FindChunk(file, "data");
        const auto sourceData = FindChunk(source, "data");
        // Guards the dereferences below. A failed ASSERT leaves only this helper, so the calling
        // test goes on to its next check.
        ASSERT_TRUE(data && sourceData && fmt.size() >= 16);
        // Bytes of one sample: a 24-bit stereo frame of 6 bytes over 2 channels gives 3.
        const std::size_t width = format.BlockAlign() / format.channels;
        EXPECT_EQ(Le16(fmt, 2), group.size());
        // The fmt fields must describe the group, not the source. Two 24-bit channels at 48 kHz
        // need a block of 2 * 3 = 6 bytes and a byte rate of 48000 * 6 = 288000.
        EXPECT_EQ(Le16(fmt, 12), group.size() * width);
        EXPECT_EQ(ReadLe32(fmt, 8), format.sampleRate * group.size() * width);
        EXPECT_EQ(Le16(fmt, 14), format.bitsPerSample);
        EXPECT_EQ(ReadLe32(file, 4), file.size() - 8);
        // The size must leave out any pad byte: one 24-bit channel has 3001 * 3 = 9003 bytes. It
        // is asserted before the comparison, which reads as many bytes from the file as were
        // expected.
        ASSERT_EQ(data->size, std::size_t{kFrames} * group.size() * width);
        Bytes expected;
        for (std::size_t frame = 0; frame < kFrames; ++frame) {
            // The group's order is the order inside the output frame, so {1, 0} expects the two
            // channels swapped.
            for (const int channel : group) {
                // With three 24-bit channels, frame 1 of channel 2 lies 1 * 9 + 2 * 3 = 15 bytes
                // into the source's data. Only the body's start is taken from the source's data
                // chunk, not its size, because an RF64 file keeps the real size in ds64.
                const auto at =
                    static_cast<std::ptrdiff_t>(sourceData->body + frame * format.BlockAlign() +
                                                static_cast<std::size_t>(channel) * width);
                expected.insert(expected.end(), source.begin() + at,
                                source.begin() + at + static_cast<std::ptrdiff_t>(width));
            }
        }
        const auto from = file.begin() + static_cast<std::ptrdiff_t>(data->body);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), from));
    }

    // Outlives the locals of a test body, so a file system mounted on it there is released before
    // the folder goes.
    TempFolder folder_;
};

struct FormatCase {
    // Also becomes the end of the test's name through the generator below, so it must be letters
    // and digits only and differ between cases.
    std::string name;
    PcmFormat format;
    bool extensible;
    // Needs at least one entry per channel, as the test indexes it by channel number.
    std::vector<std::string> outputs;
    // Takes effect only when extensible is false, since ExtensibleWav makes its source with a
    // builder of its own.
    bool rf64 = false;  // the files' names, channel by channel
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture already derives from Test, so only the parameter interface is added; inheriting
// TestWithParam as well would bring in Test a second time.
class ChannelFormatsTest : public ChannelsTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ChannelFormatsTest, EveryChannelIsCopiedExactlyIntoItsOwnFile) {
    const FormatCase& c = GetParam();
    WavBuilder builder;
    if (c.rf64) {
        builder.Rf64();
    }
    builder.Fmt(c.format);
    // Format tag 3 is IEEE float, which carries its frame count in a fact chunk. Splitting by
    // channel leaves the number of frames alone, so each output must state the same 3001.
    if (c.format.formatTag == 3) {
        Bytes fact;
        AppendLe32(fact, kFrames);
        builder.Chunk("fact", fact);
    }
    const Bytes source =
        c.extensible ? ExtensibleWav(c.format, kMask51) : builder.Data(kFrames).Build();
    const std::string path = Write("Take.wav", source);
    const RunResult run = RunSplitter({"channels", path, (folder_ / "out").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int channel = 0; channel < c.format.channels; ++channel) {
        const fs::path output = Out(c.outputs[static_cast<std::size_t>(channel)]);
        ExpectChannels(source, c.format, {channel}, output);
        const Bytes file = ReadFile(output);
        // Compares the first four bytes as one number. It matters most for the RF64 source, whose
        // small outputs must go back to a plain RIFF header.
        EXPECT_EQ(ReadLe32(file, 0), ReadLe32(Bytes{'R', 'I', 'F', 'F'}, 0)) << "it fits RIFF";
        const Bytes fmt = BodyOf(file, "fmt ");
        if (c.extensible) {
            ASSERT_EQ(fmt.size(), 40u);
            EXPECT_EQ(Le16(fmt, 0), 0xFFFE);
            // Holds because the mask sets the six lowest bits without a gap, so channel n owns bit
            // n: LFE is channel 3 and gets 8. A mask with gaps would need another expectation.
            EXPECT_EQ(ReadLe32(fmt, 20), 1u << channel) << "the speaker's bit";
        }
        if (c.format.formatTag == 3) {
            EXPECT_EQ(ReadLe32(BodyOf(file, "fact"), 0), kFrames);
        }
    }
}

// Sources without a speaker mask expect outputs numbered from 1, and the one with a mask expects
// speaker names. The 24-bit cases also give mono files of odd length, so their pad byte is
// exercised.
INSTANTIATE_TEST_SUITE_P(
    Formats, ChannelFormatsTest,
    ::testing::Values(
        FormatCase{"Stereo16", {2, 44100, 16, 1}, false, {"Take_1.wav", "Take_2.wav"}},
        FormatCase{"Rf64Stereo24", {2, 48000, 24, 1}, false, {"Take_1.wav", "Take_2.wav"}, true},
        FormatCase{"Surround51Extensible24",
                   {6, 48000, 24, 1},
                   true,
                   {"Take_FL.wav", "Take_FR.wav", "Take_FC.wav", "Take_LFE.wav", "Take_BL.wav",
                    "Take_BR.wav"}},
        FormatCase{"Eight32",
                   {8, 96000, 32, 1},
                   false,
                   {"Take_1.wav", "Take_2.wav", "Take_3.wav", "Take_4.wav", "Take_5.wav",
                    "Take_6.wav", "Take_7.wav", "Take_8.wav"}},
        FormatCase{"EightFloat",
                   {8, 48000, 32, 3},
                   false,
                   {"Take_1.wav", "Take_2.wav", "Take_3.wav", "Take_4.wav", "Take_5.wav",
                    "Take_6.wav", "Take_7.wav", "Take_8.wav"}}),
    [](const ::testing::TestParamInfo<FormatCase>& param) { return param.param.name; });

// Follows the metadata through a split into one mono and one stereo file. A slash cannot stand in
// a file name, so Mix/L becomes Mix-L there, while the iXML inside the file must keep the name as
// it was.
TEST_F(ChannelsTest, TracksAreNamedFromTheIxmlAndEachFileKeepsItsOwnTrackAndTheBext) {
    const PcmFormat format{3, 48000, 24, 1};
    // 602 bytes is the fixed part of a bext chunk, with no coding history after it. Only the low
    // half of the eight-byte time reference is set; the high half stays zero.
    Bytes bext(602, 0);
    bext[0] = 'T';
    WriteLe32(bext, 338, 123456789);  // the time reference: the same moment in every file
    const Bytes source = WavBuilder()
                             .Fmt(format)
                             .Chunk("bext", bext)
                             .Chunk("iXML", TextBytes(TrackListXml({"Boom", "MKH516 A", "Mix/L"})))
                             .Data(kFrames)
                             .Build();
    const std::string path = Write("Scene 4.wav", source);
    const RunResult run = RunSplitter(
        {"channels", path, (folder_ / "out").string(), "--channels", "3,1+2", "--verify"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectChannels(source, format, {2}, Out("Scene 4_Mix-L.wav"));
    ExpectChannels(source, format, {0, 1}, Out("Scene 4_Boom+MKH516 A.wav"));
    const Bytes mono = ReadFile(Out("Scene 4_Mix-L.wav"));
    EXPECT_EQ(BodyOf(mono, "bext"), bext);
    const Bytes ixml = BodyOf(mono, "iXML");
    const std::vector<char> text(ixml.begin(), ixml.end());
    // The track stood third in the source, yet a reader asking for one channel must get its name
    // from the mono file.
    EXPECT_EQ(IxmlTrackNames(text, 1), std::vector<std::string>{"Mix/L"});
    const std::string xml(text.begin(), text.end());
    // Searches the raw text too, since a leftover track entry could go unnoticed when only the
    // names are read through the parser.
    EXPECT_EQ(xml.find("Boom"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<TRACK_COUNT>1</TRACK_COUNT>"), std::string::npos) << xml;
    const Bytes pair = ReadFile(Out("Scene 4_Boom+MKH516 A.wav"));
    const Bytes pairIxml = BodyOf(pair, "iXML");
    EXPECT_EQ(IxmlTrackNames({pairIxml.begin(), pairIxml.end()}, 2),
              (std::vector<std::string>{"Boom", "MKH516 A"}));
}

// Runs the same command twice, first with --dry-run, so the planned names can be compared with the
// files then really written.
TEST_F(ChannelsTest, AGroupOutOfTheMasksOrderHasNoMaskAndADryRunWritesNothing) {
    const PcmFormat format{6, 48000, 16, 1};
    const Bytes source = ExtensibleWav(format, kMask51);
    const std::string path = Write("Mix.wav", source);
    const std::string out = (folder_ / "out").string();
    const RunResult dry =
        RunSplitter({"channels", path, out, "--channels", "2+1,4", "--names", "{c}", "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    // One line per output in the order asked for: the channels, a tab and the path. {c} stands for
    // the same channel text, which is why 2+1 shows up in both.
    EXPECT_EQ(dry.out, "2+1\t" + out + "/2+1.wav\n4\t" + out + "/4.wav\n");
    EXPECT_FALSE(fs::exists(out));
    ASSERT_EQ(
        RunSplitter({"channels", path, out, "--channels", "2+1,4", "--names", "{c}"}).exitCode, 0);
    ExpectChannels(source, format, {1, 0}, Out("2+1.wav"));
    // A mask assigns speakers in rising bit order. Right before left cannot be said that way, so
    // the mask must be 0, whereas channel 4 alone keeps the LFE bit, 0x08.
    EXPECT_EQ(ReadLe32(BodyOf(ReadFile(Out("2+1.wav")), "fmt "), 20), 0u);
    EXPECT_EQ(ReadLe32(BodyOf(ReadFile(Out("4.wav")), "fmt "), 20), 0x08u);
}

TEST_F(ChannelsTest, RefusalsWriteNothing) {
    const std::string stereo = Write("Song.wav", MakeTenSecondWav());
    Bytes adpcm = MakeTenSecondWav();
    // Byte 20 is the low byte of the format tag in a file whose fmt chunk comes first. The rest
    // still describes PCM, so the tag alone must cause the refusal.
    adpcm[20] = 0x11;  // IMA ADPCM
    const std::string codec = Write("Codec.wav", adpcm);
    const std::string out = (folder_ / "out").string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // A fixed name such as same gives both channels one file, and {n}, which numbers the pieces of
    // a cut, is not a token for channels.
    const std::vector<Case> cases{
        {{"channels", codec, out}, "blocks of a codec"},
        {{"channels", stereo, out, "--channels", "3"}, "there is no channel 3"},
        {{"channels", stereo, out, "--channels", "1,x"}, "is not a channel number"},
        {{"channels", stereo, out, "--channels", "1+1"}, "stands twice"},
        {{"channels", stereo, out, "--names", "same"}, "the same name"},
        {{"channels", stereo, out, "--names", "{n}"}, "the tokens are"},
    };
    for (const Case& c : cases) {
        const RunResult run = RunSplitter(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // One check after the loop is enough, because all the cases share this folder and none may
    // create it.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ChannelsTest, AnExistingFileIsReplacedOnlyWithOverwrite) {
    const std::string path = Write("Song.wav", MakeTenSecondWav());
    fs::create_directories(folder_ / "out");
    // Puts the old file in the way of the second output, not the first, so that a command which
    // met the conflict only on reaching it would leave Song_1.wav behind.
    WriteFile(Out("Song_2.wav"), Bytes{'k', 'e', 'e', 'p'});
    const std::string out = (folder_ / "out").string();
    const RunResult refused = RunSplitter({"channels", path, out});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(ReadFile(Out("Song_2.wav")), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(Out("Song_1.wav")));
    EXPECT_EQ(RunSplitter({"channels", path, out, "--overwrite"}).exitCode, 0);
    // The old content is four bytes long, so a bigger file must be the new one.
    EXPECT_GT(fs::file_size(Out("Song_2.wav")), 4u);
}

TEST_F(ChannelsTest, AStopOrAFailedWriteLeavesNoFileAndKeepsTheOldOne) {
    // One gibibyte of sparse silence: long enough to stop, quick to make.
    const fs::path big = folder_ / "big.wav";
    Bytes header = MakeTenSecondWav();
    // Keeps just the 44-byte header and states the larger sizes in it: 2^30 bytes of data, and
    // 2^30 + 36 for RIFF, which leaves out its own first eight bytes. Growing the file afterwards
    // fills the data with zeros that take up no disk space.
    header.resize(44);
    WriteLe32(header, 4, (1U << 30) + 36);
    WriteLe32(header, 40, 1U << 30);
    WriteFile(big, header);
    fs::resize_file(big, 44 + (std::uint64_t{1} << 30));
    const fs::path out = folder_ / "out";
    fs::create_directories(out);
    const Bytes old{'o', 'l', 'd'};
    WriteFile(out / "big_1.wav", old);
    // Lists the whole folder, so a temporary file left behind fails the check just as a finished
    // output would.
    const auto onlyTheOldFile = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out)) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"big_1.wav"});
        EXPECT_EQ(ReadFile(out / "big_1.wav"), old);
    };
    RunningSplitter stopped({"channels", big.string(), out.string(), "--overwrite"});
    // The signal has to arrive while the command is still at work. A run that had ended by then
    // would not have died of SIGINT, and the next check would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    stopped.Signal(SIGINT);
    EXPECT_EQ(stopped.Finish().signal, SIGINT);
    onlyTheOldFile();
    {
        // Each mono output needs 512 MiB, so its writing runs into the limit part of the way
        // through. The source was made before the limit applies, and the braces lift it again
        // before the folder is checked.
        const korvane::test::ScopedFileSizeLimit oneMebibyte(1U << 20);
        const RunResult failed =
            RunSplitter({"channels", big.string(), out.string(), "--overwrite"});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_NE(failed.err.find("Can not write the output WAV file!"), std::string::npos)
            << failed.err;
    }
    onlyTheOldFile();
}

// Tracks whose names differ only in case, written apart onto an exFAT card.
TEST_F(ChannelsTest, NamesThatDifferOnlyInCaseAreRefusedOnACaseInsensitiveCard) {
    const ::korvane::test::LoopMount card(folder_.path(), {"mkfs.exfat"}, std::uint64_t{64} << 20,
                                          "exfat-fuse");
    if (!card.Ready()) {
        GTEST_SKIP() << "no case-insensitive file system to mount (exFAT through FUSE): "
                     << card.WhyNotReady();
    }
    const std::string path =
        Write("Take.wav", WavBuilder()
                              .Fmt({2, 48000, 16, 1})
                              .Chunk("iXML", TextBytes(TrackListXml({"Boom", "BOOM"})))
                              .Data(kFrames)
                              .Build());
    const std::string out = (card.path() / "out").string();
    // {channel} makes the track name the whole file name, giving Boom.wav and BOOM.wav: two files
    // on most Linux file systems, but one on this card.
    const RunResult run = RunSplitter({"channels", path, out, "--names", "{channel}"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("differ only in case"), std::string::npos) << run.err;
    // The existence test must come first, since is_empty throws on a path that is not there.
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
}

// --verify reads back what was written: a file changed behind the command's back is named.
TEST_F(ChannelsTest, VerifyNamesAFileChangedAfterItWasWritten) {
    const std::string path = Write("Song.wav", MakeTenSecondWav());
    const std::string out = (folder_ / "out").string();
    // Both runs write to the same folder and both make a Song_1.wav and a Song_2.wav, so the
    // second one needs --overwrite.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"parts", path, "3", out, "--verify"},
          std::vector<std::string>{"channels", path, out, "--verify", "--overwrite"}}) {
        // The views point into args, which must live as long as the parsed command is in use. The
        // command runs inside the test process because the hook set below is a member of Console
        // and cannot be handed to a separate program.
        std::vector<std::string_view> views(args.begin(), args.end());
        const ParseResult parsed = ParseCommandLine(views);
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
        std::ostringstream outText;
        std::ostringstream errText;
        std::istringstream in;
        Console console{outText, errText, in, false, false};
        std::string changed;
        // Called with the written paths before they are read back. It overwrites one byte of the
        // second file, well past the header, so the samples differ while the file still looks like
        // a valid WAV.
        console.beforeReadBack = [&changed](const std::vector<std::string>& paths) {
            changed = paths[1];
            korvane::test::WriteAt(changed, 5000, Bytes{0x5A});
        };
        EXPECT_EQ(RunCommand(std::get<CommandLine>(parsed), console), kExitFailed);
        EXPECT_NE(errText.str().find(changed + ": The piece does not hold the source's samples"),
                  std::string::npos)
            << errText.str();
        // The parts run numbers its files from 0, and its untouched first piece must not be
        // reported along with the changed one.
        EXPECT_EQ(errText.str().find("_0.wav"), std::string::npos) << "only the changed one";
        EXPECT_TRUE(fs::exists(changed)) << "the pieces stay";
    }
}

TEST_F(ChannelsTest, TheManifestPassesMd5sum) {
    if (!ToolAvailable("md5sum")) {
        GTEST_SKIP() << "md5sum is not installed";
    }
    const std::string path = Write("Song.wav", MakeTenSecondWav());
    const std::string out = (folder_ / "out").string();
    const RunResult run =
        RunSplitter({"every", path, "3", out, "--manifest", out + "/Song.md5", "--verify"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream manifest(out + "/Song.md5");
    std::string first;
    std::getline(manifest, first);
    // rfind with position 0 tests for a prefix. Three seconds at 44.1 kHz are 132300 frames;
    // md5sum skips lines that start with #, so this note does not upset --strict.
    EXPECT_EQ(first.rfind("# Song_0.wav: 132300 frames, samples MD5 ", 0), 0u) << first;
    const fs::path here = fs::current_path();
    // The manifest holds bare file names, which md5sum looks up in the working directory. That
    // directory belongs to the whole process, so the checks up to its restoration are EXPECTs: an
    // ASSERT would return early and leave later tests in this folder.
    fs::current_path(out);
    EXPECT_EQ(RunTool({"md5sum", "-c", "--strict", "--quiet", "Song.md5"}), 0);
    // Changes the third file to show that the manifest really covers its content; the same list
    // must now fail.
    korvane::test::WriteAt(out + "/Song_2.wav", 100, Bytes{0x00, 0x01});
    EXPECT_NE(RunTool({"md5sum", "-c", "--quiet", "Song.md5"}), 0);
    fs::current_path(here);
}

// The sample bytes of a WAV file made by the tests (one data chunk).
Bytes SamplesOf(const Bytes& wav) {
    return BodyOf(wav, "data");
}

// Cuts one source by four commands, joins the pieces of each and compares the samples, so a frame
// lost, doubled or out of order at any cut shows up.
TEST_F(ChannelsTest, JoinAfterEveryCutGivesBackTheSourcesSamples) {
    Bytes source = MakeTenSecondWav();
    // Silent gaps at 3-4 s and 6.5-7.5 s for the silence search.
    for (const auto& [from, to] : {std::pair{3.0, 4.0}, std::pair{6.5, 7.5}}) {
        // Turns seconds into whole frames before multiplying by the 4 bytes of a frame, so that a
        // gap starts on a frame boundary: 3.0 s is frame 132300, byte 44 + 529200 = 529244.
        std::fill(source.begin() + 44 + static_cast<std::ptrdiff_t>(from * 44100) * 4,
                  source.begin() + 44 + static_cast<std::ptrdiff_t>(to * 44100) * 4, 0);
    }
    const std::string path = Write("Song.wav", source);
    const std::string list = Write("cuts.txt", TextBytes("1.5\n5\n8.25\tlast\n"));
    const std::vector<std::vector<std::string>> cuts{
        {"parts", path, "4"}, {"every", path, "2.7"}, {"marks", path, list}, {"silence", path}};
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE(cuts[i][0]);
        const std::string out = (folder_ / ("cut" + std::to_string(i))).string();
        std::vector<std::string> args = cuts[i];
        // The two-digit numbers make order by name equal to order in time; unpadded, 10 would sort
        // before 2.
        args.insert(args.end(), {out, "--names", "{n:02}"});
        ASSERT_EQ(RunSplitter(args).exitCode, 0);
        std::vector<std::string> join{"join"};
        std::vector<fs::path> pieces;
        for (const auto& entry : fs::directory_iterator(out)) {
            pieces.push_back(entry.path());
        }
        // A directory iterator gives its entries in no particular order, while join puts the
        // pieces together in the order of its arguments.
        std::sort(pieces.begin(), pieces.end());
        // Two gaps leave three stretches of sound, the fewest pieces expected here, so every join
        // has at least two seams to get right.
        ASSERT_GE(pieces.size(), 3u);
        for (const fs::path& piece : pieces) {
            join.push_back(piece.string());
        }
        const std::string joined = out + ".wav";
        join.insert(join.end(), {joined, "--verify"});
        const RunResult run = RunSplitter(join);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Bytes whole = ReadFile(joined);
        // Compares only the data bodies, because the joined file's header need not match the
        // source's.
        EXPECT_EQ(SamplesOf(whole), SamplesOf(source));
        EXPECT_EQ(ReadLe32(whole, 4), whole.size() - 8);
    }
}

TEST_F(ChannelsTest, JoinRefusesPiecesOfDifferentFormatsBeforeWriting) {
    const std::string stereo = Write("a.wav", MakeTenSecondWav());
    const std::string mono =
        Write("b.wav", korvane::test::MakeCanonicalWav(PcmFormat{1, 44100, 16, 1}, 1000));
    const std::string output = (folder_ / "joined.wav").string();
    // The last argument is the output and those before it are pieces, so the mono file is the
    // second piece, and the message must name that one.
    const RunResult run = RunSplitter({"join", stereo, mono, output});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(mono + ": The piece's format differs"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(RunSplitter({"join", stereo, stereo}).exitCode, 1) << "the output is a piece";
    // The refused join named its own piece as the output. Comparing with a newly built copy shows
    // that the piece was not truncated or rewritten before the refusal.
    EXPECT_EQ(ReadFile(stereo), MakeTenSecondWav());
}

}  // namespace
}  // namespace korvane::cli::test
