/*
 * Writes nested RIFF chunks into a caller-owned buffer that it never reallocates. Open binds the
 * buffer. CreateRiffChunk and CreateChunk write a header with a zero size and push the offset
 * where its data starts. Write appends bytes, and Ascend pops the innermost chunk, writes its real
 * size back and pads it to an even length. Every step checks the room left before touching the
 * buffer, so a call that returns false leaves the position as it was.
 */
#include "platform/native/PortableRiffWriter.h"

#include <cstring>

#include "core/LittleEndian.h"

namespace tornello {

uint32_t PortableRiffWriter::FourCC(const char16_t* text) {
    // Characters past the text's end stay spaces, and a null text gives four spaces; only the low
    // byte of each char16_t is kept, and the first character becomes the lowest byte.
    uint8_t bytes[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && text != nullptr && text[i] != u'\0'; ++i) {
        bytes[i] = static_cast<uint8_t>(text[i]);
    }
    return GetLe32(bytes);
}

bool PortableRiffWriter::Open(uint8_t* buffer, uint32_t size) {
    if (buffer == nullptr || IsOpen()) return false;
    buffer_ = buffer;
    size_ = size;
    position_ = 0;
    depth_ = 0;
    return true;
}

bool PortableRiffWriter::CreateRiffChunk(uint32_t formType) {
    return Descend(FourCC(u"RIFF"), &formType);
}

bool PortableRiffWriter::CreateChunk(uint32_t id) { return Descend(id, nullptr); }

bool PortableRiffWriter::Descend(uint32_t id, const uint32_t* formType) {
    // A RIFF header holds the id, size and form type (12 bytes); any other chunk holds the id and
    // size (8 bytes).
    const uint32_t headerSize = formType != nullptr ? 12 : 8;
    if (!IsOpen() || depth_ == kMaxDepth || !Fits(headerSize)) return false;
    PutLe32(buffer_ + position_, id);
    PutLe32(buffer_ + position_ + 4, 0);
    if (formType != nullptr) PutLe32(buffer_ + position_ + 8, *formType);
    // The data offset lies just past the size field, so a RIFF chunk's form type counts toward its
    // size, and Ascend finds the size field 4 bytes before this offset.
    dataOffsets_[depth_++] = position_ + 8;
    position_ += headerSize;
    return true;
}

bool PortableRiffWriter::Write(const void* data, uint32_t size) {
    if (!IsOpen() || !Fits(size) || (data == nullptr && size != 0)) return false;
    if (size != 0) std::memcpy(buffer_ + position_, data, size);
    position_ += size;
    return true;
}

bool PortableRiffWriter::Ascend() {
    if (!IsOpen() || depth_ == 0) return false;
    const uint32_t dataOffset = dataOffsets_[depth_ - 1];
    const uint32_t chunkSize = position_ - dataOffset;
    const bool odd = chunkSize % 2 != 0;
    // Room for the pad byte is checked before the depth drops, so a failed Ascend leaves the chunk
    // open; a 5-byte chunk records size 5 and moves the position 6.
    if (odd && !Fits(1)) return false;
    --depth_;
    PutLe32(buffer_ + dataOffset - 4, chunkSize);
    if (odd) buffer_[position_++] = 0;
    return true;
}

bool PortableRiffWriter::Close() {
    if (!IsOpen()) return false;
    buffer_ = nullptr;
    size_ = 0;
    position_ = 0;
    depth_ = 0;
    return true;
}

}  // namespace tornello
