#include "core/ImageHash.h"

#include <gtest/gtest.h>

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

}  // namespace
