#include "core/ImageHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The digest stands for an image's bytes: equal bytes give equal digests,
// and a change of one byte anywhere, or of the length alone (a trailing
// zero), gives another.
TEST(ImageHash, TellsImagesApartByEveryByteAndTheLength) {
    std::vector<uint8_t> image(1000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
    const uint64_t digest = tornello::ImageHash(image.data(), image.size());
    EXPECT_EQ(tornello::ImageHash(std::vector<uint8_t>(image).data(), image.size()), digest);
    for (const size_t at : {size_t{0}, size_t{31}, size_t{32}, size_t{500}, size_t{993},
                            size_t{999}}) {
        std::vector<uint8_t> changed = image;
        changed[at] ^= 1;
        EXPECT_NE(tornello::ImageHash(changed.data(), changed.size()), digest) << "byte " << at;
    }
    std::vector<uint8_t> longer = image;
    longer.push_back(0);
    EXPECT_NE(tornello::ImageHash(longer.data(), longer.size()), digest);
    EXPECT_NE(tornello::ImageHash(image.data(), image.size() - 1), digest);
}

// An image digested in pieces, as it is written chunk by chunk, gives the
// digest of the whole, whatever the pieces' sizes and however they fall
// across the digest's 32-byte blocks; zeros given as a count are zeros.
TEST(ImageHash, InPiecesGivesTheDigestOfTheWhole) {
    std::vector<uint8_t> image(3000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 131 + 7);
    std::fill(image.end() - 300, image.end(), 0);
    const uint64_t digest = tornello::ImageHash(image.data(), image.size());
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{32}, size_t{46}, size_t{1000}}) {
        tornello::ImageHasher hasher;
        size_t at = 0;
        for (; at + piece <= image.size() - 300; at += piece) hasher.Update(image.data() + at, piece);
        hasher.Update(image.data() + at, image.size() - 300 - at);
        hasher.UpdateZeros(300);
        EXPECT_EQ(hasher.Final(), digest) << "pieces of " << piece;
    }
}

}  // namespace
