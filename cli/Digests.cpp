/*
 * Wraps two hash libraries behind the Digest interface, so that callers feed bytes through Update
 * and take lowercase hex text from Hex without knowing which hash runs. The two factory functions
 * are the way in, as the classes themselves are local to this code.
 */
#include "cli/Digests.h"

#include <nettle/md5.h>
#include <xxhash.h>

#include <array>
#include <cstdint>
#include <string>

namespace korvane::cli {

namespace {

// Writes the high half of each byte first, so 0xAF becomes "af" and the text is twice as long as
// the input.
std::string HexOf(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(kDigits[bytes[i] >> 4U]);
        text.push_back(kDigits[bytes[i] & 0x0FU]);
    }
    return text;
}

class FastDigest final : public Digest {
  public:
    FastDigest() : state_(XXH3_createState()) { (void)XXH3_128bits_reset(state_); }
    ~FastDigest() override { (void)XXH3_freeState(state_); }
    // The state is a raw pointer freed in the destructor, so a copy would free it twice.
    FastDigest(const FastDigest&) = delete;
    FastDigest& operator=(const FastDigest&) = delete;

    void Update(const void* bytes, std::size_t size) override {
        (void)XXH3_128bits_update(state_, bytes, size);
    }
    std::string Hex() override {
        XXH128_canonical_t canonical;
        // The canonical form has a fixed byte order, which keeps the text the same on
        // little-endian and big-endian machines.
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_));
        return HexOf(canonical.digest, sizeof canonical.digest);
    }

  private:
    XXH3_state_t* state_;
};

class Md5Digest final : public Digest {
  public:
    Md5Digest() { md5_init(&context_); }
    void Update(const void* bytes, std::size_t size) override {
        md5_update(&context_, size, static_cast<const std::uint8_t*>(bytes));
    }
    std::string Hex() override {
        std::array<std::uint8_t, MD5_DIGEST_SIZE> digest{};
        // Nettle resets the context here, so an Update after Hex starts a new message.
        md5_digest(&context_, digest.size(), digest.data());
        return HexOf(digest.data(), digest.size());
    }

  private:
    md5_ctx context_{};
};

}  // namespace

std::unique_ptr<Digest> MakeFastDigest() {
    return std::make_unique<FastDigest>();
}

std::unique_ptr<Digest> MakeMd5Digest() {
    return std::make_unique<Md5Digest>();
}

}  // namespace korvane::cli
