// The cue sheet reader on any text (see CutListCheck.h for the input's header): a sheet it reads
// gives pieces that cover the data in order, whatever its gap mode, and a plan on frame
// boundaries; one it refuses says why and on which line. The list reader as a whole (decoding
// and sniffing included) keeps the same promises.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/CutLists.h"
#include "tests/fuzz/CutListCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvane;
    if (size < fuzz::kHeaderSize) {
        return 0;
    }
    const fuzz::FuzzSource source = fuzz::ReadHeader(data, size);
    const std::string text = DecodeListText(source.text);
    // Decoded text is UTF-8, which decodes to itself.
    if (text.substr(0, 3) != "\xEF\xBB\xBF") {
        FUZZ_CHECK(DecodeListText(text) == text);
    }

    const Parsed<CutList> sheet = ReadCueSheet(text, source.context);
    if (sheet) {
        FUZZ_CHECK(sheet->kind == CutListKind::kCueSheet);
        fuzz::CheckPieces(sheet->pieces, source.context.totalFrames, true);
        fuzz::CheckPlan(sheet->pieces, source);
    } else {
        fuzz::CheckRefusal(sheet.Error(), text);
    }

    const Parsed<CutList> any = ReadCutList(source.text, source.context);
    if (any) {
        fuzz::CheckPieces(any->pieces, source.context.totalFrames,
                          any->kind != CutListKind::kLabels);
    } else {
        fuzz::CheckRefusal(any.Error(), text);
    }
    if (SniffCutList(text) == CutListKind::kCueSheet) {
        FUZZ_CHECK(static_cast<bool>(any) == static_cast<bool>(sheet));
    }
    return 0;
}
