/*
 * Writes sample names into fixed buffers of kSampleNameCapacity units. NameWriter appends units
 * and writes the terminator when it goes out of scope. FormatGeneratedName walks the pattern
 * through one writer, and CopySampleName copies a name unit by unit.
 */
#include "playback/GeneratedName.h"

namespace tornello {
namespace {

// Appends to a name buffer, dropping what no longer fits before its last unit.
class NameWriter {
public:
    explicit NameWriter(char16_t (&buffer)[kSampleNameCapacity]) : buffer_(buffer) {}
    // length_ is at most kSampleNameCapacity - 1 here, so the terminator always fits.
    ~NameWriter() { buffer_[length_] = u'\0'; }
    NameWriter(const NameWriter&) = delete;
    NameWriter& operator=(const NameWriter&) = delete;

    void Put(char16_t unit) {
        // One unit is kept for the terminator; further units are dropped silently.
        if (length_ + 1 < kSampleNameCapacity) buffer_[length_++] = unit;
    }

    void PutDecimal(int32_t value) {
        // Through 64 bits, so that the most negative value has a magnitude.
        int64_t magnitude = value;
        if (magnitude < 0) {
            Put(u'-');
            magnitude = -magnitude;
        }
        // Ten digits suffice: the largest magnitude, 2147483648, has ten.
        char16_t digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0) Put(digits[--count]);
    }

private:
    char16_t (&buffer_)[kSampleNameCapacity];
    int length_ = 0;
};

}  // namespace

void FormatGeneratedName(char16_t (&buffer)[kSampleNameCapacity], std::string_view pattern,
                         std::initializer_list<int32_t> values) {
    NameWriter writer(buffer);
    const int32_t* next = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // "gen_%d_%d" with {5, -7} gives "gen_5_-7"; a "%d" with no value left is copied
        // literally.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd' &&
            next != values.end()) {
            writer.PutDecimal(*next++);
            ++i;
            continue;
        }
        // Each byte goes through unsigned char, so bytes above 127 become units 128 to 255, not
        // negative ones.
        writer.Put(static_cast<char16_t>(static_cast<unsigned char>(pattern[i])));
    }
}

void CopySampleName(char16_t (&into)[kSampleNameCapacity], const char16_t* name) {
    // It writes no terminator and stops at null, at the name's terminator or at capacity - 1
    // units.
    for (size_t i = 0; name != nullptr && i + 1 < kSampleNameCapacity && name[i] != u'\0'; ++i) {
        into[i] = name[i];
    }
}

}  // namespace tornello
