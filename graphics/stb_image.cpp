// The image decoder, compiled once. Its PNG reader copies zero bytes to a
// null buffer for an empty data chunk (harmless, but undefined by the letter),
// so the build leaves its null-argument checks out of this file only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
// No GPU takes more than this; what a GPU takes is checked before decoding.
#define STBI_MAX_DIMENSIONS 32768
#include <stb/stb_image.h>

#include "graphics/image_header.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Trel {

namespace {
// Deflate gives at most 1032 bytes for one, and PNG's smallest pixel is a
// bit.
constexpr double pngPixelsPerByte = 8.0 * 1032.0;
// A JPEG spends at least one bit on every 8 by 8 block.
constexpr double jpegPixelsPerByte = 8.0 * 64.0;
// The decoder's LZW codes reach twelve bits, and its strings 8192 pixels.
constexpr double gifPixelsPerByte = 8192.0 * 8.0 / 12.0;
// The decoder reads no compressed BMP, and its smallest pixel is a bit.
constexpr double bmpPixelsPerByte = 8.0;
// A TGA run packet gives 128 pixels for two bytes at least; without runs, a
// pixel takes a byte at least.
constexpr double tgaRunPixelsPerByte = 64.0;
constexpr double tgaPixelsPerByte = 1.0;

// The PNG reader grows its buffer to a data chunk's declared length before it
// reads the chunk, so one chunk that claims more than the rest of the file
// would reserve gigabytes the file can never fill.
bool PngChunksFitTheFile(FILE* file, long fileBytes) {
    long at = 8;
    while (fileBytes - at >= 12) {
        unsigned char head[8];
        if (fseek(file, at, SEEK_SET) != 0 || fread(head, 1, sizeof head, file) != sizeof head)
            return false;
        const uint64_t length = (uint64_t{head[0]} << 24) | (uint64_t{head[1]} << 16) |
                                (uint64_t{head[2]} << 8) | uint64_t{head[3]};
        if (length > static_cast<uint64_t>(fileBytes - at - 12))
            return false;
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            return true;
        at += 12 + static_cast<long>(length);
    }
    return true;
}

// Where a JPEG's segments start, past its start-of-image marker (which the
// decoder takes after any number of fill bytes); -1 for any other file.
long JpegSegmentsStart(FILE* file) {
    if (std::getc(file) != 0xFF)
        return -1;
    int marker = std::getc(file);
    while (marker == 0xFF)
        marker = std::getc(file);
    return marker == 0xD8 ? std::ftell(file) : -1;
}

// The Huffman tables a JPEG has defined so far, bit 4 * class + number.
using HuffmanTables = unsigned;

// The tables of a DHT segment, whose content is `length` bytes. The decoder
// this build is on fills a 257-entry table from the sixteen code counts of
// each without checking that they add up to 256 at most.
bool HuffmanTablesFit(FILE* file, long length, HuffmanTables& defined) {
    while (length > 0) {
        unsigned char counts[17]; // the table's class and number, then the counts
        if (length < 17 || std::fread(counts, 1, sizeof counts, file) != sizeof counts)
            return false;
        const int tableClass = counts[0] >> 4;
        const int number = counts[0] & 15;
        long codes = 0;
        for (size_t i = 1; i < sizeof counts; ++i)
            codes += counts[i];
        length -= 17 + codes;
        if (tableClass > 1 || number > 3 || codes > 256 || length < 0 ||
            std::fseek(file, codes, SEEK_CUR) != 0)
            return false;
        defined |= 1u << (4 * tableClass + number);
    }
    return true;
}

// Numbers past 3 the decoder refuses itself; here they must not reach the
// other class's bits.
bool TableDefined(HuffmanTables defined, int tableClass, int number) {
    return number <= 3 && (defined >> (4 * tableClass + number) & 1);
}

// The scan header of an SOS segment, whose content is `length` bytes: each of
// its components names tables defined before it, of each class the decoder
// reads in that scan. A sequential scan reads both; a progressive scan from
// coefficient 0 reads DC tables in its first pass and none when it refines
// (a bare bit a block), and any other progressive scan reads AC tables. The
// decoder would take an undefined table from whatever its memory held; a
// name in a field the scan leaves unread is never used, whatever it says.
bool ScanTablesDefined(FILE* file, long length, HuffmanTables defined, bool progressive) {
    // components, their tables, the spectral range, then the approximation bits
    unsigned char scan[1 + 2 * 4 + 3];
    const int components = std::getc(file);
    if (components < 1 || components > 4 || length != 1 + 2 * components + 3 ||
        std::fread(scan + 1, 1, static_cast<size_t>(length - 1), file) !=
            static_cast<size_t>(length - 1))
        return false;
    const bool fromDc = scan[1 + 2 * components] == 0;
    const bool refines = (scan[3 + 2 * components] >> 4) != 0;
    const bool dc = !progressive || (fromDc && !refines);
    const bool ac = !progressive || !fromDc;
    for (int i = 0; i < components; ++i) {
        const int tables = scan[2 + 2 * i]; // DC in the high half, AC in the low
        if ((dc && !TableDefined(defined, 0, tables >> 4)) ||
            (ac && !TableDefined(defined, 1, tables & 15)))
            return false;
    }
    return true;
}

// Walks every marker of a JPEG, the scans' data included (progressive files
// define tables between scans): each segment must fit the file, each Huffman
// table the decoder's, and each scan must use tables defined before it.
// Bytes that are no marker are passed over as the decoder passes them.
bool JpegSegmentsAreSound(FILE* file, long start, long fileBytes) {
    if (std::fseek(file, start, SEEK_SET) != 0)
        return false;
    HuffmanTables defined = 0;
    bool progressive = false;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        if (c != 0xFF)
            continue;
        int marker = std::getc(file);
        while (marker == 0xFF)
            marker = std::getc(file);
        if (marker == EOF || marker == 0xD9) // the end of the image
            return true;
        // A stuffed zero in a scan, or a marker without a segment.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        const int high = std::getc(file);
        const int low = std::getc(file);
        if (high == EOF || low == EOF)
            return false;
        const long length = (high << 8 | low) - 2;
        const long at = std::ftell(file);
        if (length < 0 || at < 0 || length > fileBytes - at)
            return false;
        progressive = progressive || marker == 0xC2;
        if (marker == 0xC4 && !HuffmanTablesFit(file, length, defined))
            return false;
        if (marker == 0xDA && !ScanTablesDefined(file, length, defined, progressive))
            return false;
        if (std::fseek(file, at + length, SEEK_SET) != 0)
            return false;
    }
    return true;
}
} // namespace

std::optional<ImageHeader> ReadImageHeader(const std::string& path) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(stbi__fopen(path.c_str(), "rb"), fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return std::nullopt;
    const long fileBytes = std::ftell(file.get());
    if (fileBytes < 0)
        return std::nullopt;
    std::rewind(file.get());
    // Before the decoder sees a byte: reading the header alone builds the
    // tables defined ahead of the frame.
    const long jpegStart = JpegSegmentsStart(file.get());
    if (jpegStart >= 0 && !JpegSegmentsAreSound(file.get(), jpegStart, fileBytes))
        return std::nullopt;
    std::rewind(file.get());
    stbi__context s;
    stbi__start_file(&s, file.get());
    int width = 0;
    int height = 0;
    int channels = 0;
    int read = 0;
    double pixelsPerByte = 0.0;
    // The formats in the order the decoder tries them.
    if (stbi__png_test(&s)) {
        read = stbi__png_info(&s, &width, &height, &channels);
        pixelsPerByte = pngPixelsPerByte;
    } else if (stbi__bmp_test(&s)) {
        read = stbi__bmp_info(&s, &width, &height, &channels);
        pixelsPerByte = bmpPixelsPerByte;
    } else if (stbi__gif_test(&s)) {
        read = stbi__gif_info(&s, &width, &height, &channels);
        pixelsPerByte = gifPixelsPerByte;
    } else if (stbi__jpeg_test(&s)) {
        read = stbi__jpeg_info(&s, &width, &height, &channels);
        pixelsPerByte = jpegPixelsPerByte;
    } else if (stbi__tga_test(&s)) {
        stbi__skip(&s, 2);
        const bool runs = (stbi__get8(&s) & 8) != 0;
        stbi__rewind(&s);
        read = stbi__tga_info(&s, &width, &height, &channels);
        pixelsPerByte = runs ? tgaRunPixelsPerByte : tgaPixelsPerByte;
    }
    if (!read)
        return std::nullopt;
    if (pixelsPerByte == pngPixelsPerByte && !PngChunksFitTheFile(file.get(), fileBytes))
        return std::nullopt;
    ImageHeader header;
    header.width = std::llabs(width);
    header.height = std::llabs(height);
    header.fileBytes = fileBytes;
    header.pixelsPerByte = pixelsPerByte;
    return header;
}

} // namespace Trel
