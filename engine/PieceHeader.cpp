#include "engine/PieceHeader.h"

#include <algorithm>

#include "engine/PieceWriter.h"
#include "engine/Rf64.h"

namespace korvane {

namespace {}  // namespace

HeaderFields PieceHeaderFields(const WavLayout& layout, std::int64_t junkBytes,
                               std::int64_t dataFrom, std::int64_t dataBytes,
                               std::int64_t dataEnd) {
    return PieceHeaderFields(layout, junkBytes, dataBytes,
                             FramesInRange(layout, dataFrom, dataFrom + dataBytes, dataEnd));
}

HeaderFields PieceHeaderFields(const WavLayout& layout, std::int64_t junkBytes,
                               std::int64_t dataBytes, std::int64_t frameCount, bool padWritten) {
    const std::int64_t headerSize = layout.nHeaderSize + junkBytes;
    // An odd-sized data chunk is followed by its pad byte, which the RIFF size counts.
    const std::int64_t pad = padWritten ? dataBytes & 1 : 0;
    const auto riffSize = static_cast<std::uint64_t>(headerSize + dataBytes + pad - kRiffHeadBytes);
    const auto frames = static_cast<std::uint64_t>(std::max<std::int64_t>(frameCount, 0));
    const bool rf64 = IsRf64Layout(layout);
    // A plain RIFF piece that would not fit is refused before it is written. An RF64 source's piece
    // stays RF64 where its size, or the frame count its fact chunk must hold, needs 64 bits (a
    // compressed format can pack billions of frames into a piece well below 4 GiB).
    const bool countFits = layout.nFactOffset < 0 || frames <= kLargestSizeField;
    const bool fits = !rf64 || (riffSize <= kLargestSizeField && countFits);
    const auto field32 = [fits](std::uint64_t value) {
        return fits ? static_cast<std::uint32_t>(value) : kSizeInDs64;
    };

    HeaderFields fields;
    fields.push_back({kRiffSizeOffset, 4, field32(riffSize)});
    fields.push_back({headerSize - 4, 4, field32(static_cast<std::uint64_t>(dataBytes))});
    if (layout.nFactOffset >= 0) {
        fields.push_back({layout.nFactOffset, 4,
                          fits && frames <= kLargestSizeField ? field32(frames) : kSizeInDs64});
    }
    if (rf64) {
        const std::int64_t body = layout.nDs64Offset + kChunkHeaderBytes;
        fields.push_back({0, 4, fits ? kRiffId : layout.nFormId});
        fields.push_back({layout.nDs64Offset, 4, fits ? kJunkId : kDs64Id});
        // A JUNK chunk's body means nothing; zeros keep stale sizes out of it.
        fields.push_back({body + kDs64RiffSize, 8, fits ? 0 : riffSize});
        fields.push_back(
            {body + kDs64DataSize, 8, fits ? 0 : static_cast<std::uint64_t>(dataBytes)});
        fields.push_back({body + kDs64SampleCount, 8, fits ? 0 : frames});
    }
    return fields;
}

void PatchFields(const HeaderFields& fields, std::int64_t at, char* buffer, std::int64_t size) {
    for (const HeaderField& field : fields) {
        for (std::int64_t i = 0; field.offset >= 0 && i < field.length; ++i) {
            const std::int64_t position = field.offset + i - at;
            if (position >= 0 && position < size) {
                buffer[position] = static_cast<char>(field.value >> (8 * i));
            }
        }
    }
}

std::int64_t JunkBytesToAlign(const WavLayout& layout, std::int64_t dataFrom,
                              std::int64_t blockSize) {
    if (layout.nFormId == 0 || blockSize <= 0) {
        return 0;
    }
    std::int64_t shift = (dataFrom - layout.nHeaderSize) % blockSize;
    if (shift < 0) {
        shift += blockSize;
    }
    // Chunks start on even offsets, and a chunk is at least its 8-byte header.
    if (shift == 0 || shift % 2 != 0) {
        return 0;
    }
    return shift < kChunkHeaderBytes ? shift + blockSize : shift;
}

bool WriteHeaderFields(ByteSink& output, const HeaderFields& fields) {
    for (const HeaderField& field : fields) {
        char bytes[8];
        PatchFields({field}, field.offset, bytes, field.length);
        if (field.offset >= 0 &&
            !output.WriteAt(field.offset, bytes, static_cast<std::size_t>(field.length))) {
            return false;
        }
    }
    return true;
}

bool WritePadByte(ByteSink& output, std::int64_t dataBytes) {
    const char pad = 0;
    return (dataBytes & 1) == 0 || output.Write(&pad, 1);
}

std::vector<char> JunkChunk(std::int64_t bytes) {
    std::vector<char> chunk(static_cast<std::size_t>(bytes), 0);
    const HeaderFields fields{{0, 4, kJunkId},
                              {4, 4, static_cast<std::uint64_t>(bytes - kChunkHeaderBytes)}};
    PatchFields(fields, 0, chunk.data(), bytes);
    return chunk;
}

}  // namespace korvane
