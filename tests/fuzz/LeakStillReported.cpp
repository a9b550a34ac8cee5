// Opens an Ogg image with libvorbisfile and never clears the decoder: what
// the decoder allocated while it opened is left behind at exit, and the leak
// checker must report it, built-in suppressions notwithstanding (they name
// one leak of libvorbisfile's, not the library or its open).
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "ogg/OggMemorySource.h"

namespace {

bool OpenAndForget(const std::vector<uint8_t>& bytes) {
    tornello::OggMemorySource source{bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
    OggVorbis_File file;
    return ov_open_callbacks(&source, &file, nullptr, 0, tornello::OggMemoryCallbacks()) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (!OpenAndForget(bytes)) return 2;
    std::puts("opened an Ogg image and did not clear the decoder");
    return 0;
}
