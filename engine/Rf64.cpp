/*
 * Tells the RF64 and BW64 form ids from plain RIFF, and reads the 64-bit sizes that replace the
 * 32-bit fields; a failed read leaves the caller's Ds64 untouched.
 */
#include "engine/Rf64.h"

namespace korvane {

bool IsRiffFormId(std::uint32_t id) {
    return id == kRiffId || IsRf64FormId(id);
}

bool IsRf64FormId(std::uint32_t id) {
    return id == kRf64Id || id == kBw64Id;
}

bool ReadDs64(ByteSource& source, std::int64_t bodyOffset, std::uint32_t size, Ds64& ds64) {
    unsigned char body[kDs64BodyNeeded];
    if (size < kDs64BodyNeeded || source.ReadAt(bodyOffset, body, sizeof body) != sizeof body) {
        return false;
    }
    // Steps back over the id and size field.
    ds64.chunkOffset = bodyOffset - 8;
    ds64.riffSize = ReadLe64(body + kDs64RiffSize);
    ds64.dataSize = ReadLe64(body + kDs64DataSize);
    ds64.sampleCount = ReadLe64(body + kDs64SampleCount);
    return true;
}

}  // namespace korvane
