// suite_rescomp: turns files of the repository into a C++ source holding a
// module's resource table, registered with the platform layer when the module
// loads. PNG artwork becomes the stored forms the loaders read: a DIB
// (info header and pixels, as a bitmap resource holds it), the zlib-packed
// 32-bit alpha image, or an icon (a 32-bit DIB with its alpha); other files are
// kept as they are.
//
//   suite_rescomp OUT.cpp (BITMAP|ALPHA|ICON|RCDATA NAME FILE)...
#include <zlib.h>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// The decoded picture that DecodePng hands to ToDib and ToAlphaImage. Pixel (x, y) starts at byte
// (y * width + x) * 4 of rgba.
struct TImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top-down rows, straight alpha
  bool Opaque() const {
    // Alpha is the fourth byte of each pixel, so the walk starts at 3 and goes by 4.
    for (size_t i = 3; i < rgba.size(); i += 4)
      if (rgba[i] != 255) return false;
    return true;
  }
};

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// PNG stores its numbers with the high byte first, while the DIB header written by Le32 and Le16
// has the low byte first.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void Le32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Le16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// PNG's fourth row filter: of left (a), above (b) and upper left (c), the one nearest to a + b -
// c, with ties going to a, then b. For 10, 20 and 15 the estimate is 15, so c is taken.
int Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// 8-bit grey, RGB, palette, grey-alpha and RGBA images, not interlaced: what
// our artwork script and ordinary editors write.
TImage DecodePng(const Bytes& file, const std::string& path) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto fail = [&](const char* why) { return std::runtime_error(path + ": " + why); };
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) throw fail("not a PNG file");
  TImage img;
  int depth = 0, colorType = 0, interlace = 0;
  Bytes packed, palette, paletteAlpha;
  // A chunk is a length, a type, the data and a CRC. The three fixed fields make the 12 bytes
  // added to the data's length.
  for (size_t at = 8; at + 12 <= file.size();) {
    uint32_t len = Be32(&file[at]);
    std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    const uint8_t* data = &file[at + 8];
    if (at + 12 + len > file.size()) throw fail("truncated chunk");
    if (type == "IHDR") {
      img.width = int(Be32(data)), img.height = int(Be32(data + 4));
      depth = data[8], colorType = data[9], interlace = data[12];
    } else if (type == "PLTE") palette.assign(data, data + len);
    else if (type == "tRNS") paletteAlpha.assign(data, data + len);
    else if (type == "IDAT") packed.insert(packed.end(), data, data + len);
    else if (type == "IEND") break;
    at += 12 + len;
  }
  // Channels by PNG colour type. The zeros mark types 1 and 5, which do not exist; the test below
  // checks the upper bound before it indexes the table.
  static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  if (depth != 8 || interlace || colorType > 6 || !kChannels[colorType] || img.width <= 0 || img.height <= 0)
    throw fail("only 8-bit, non-interlaced PNG images are read");
  const int channels = kChannels[colorType];
  const size_t stride = size_t(img.width) * size_t(channels);
  // A filter byte stands before each row: 10 RGB pixels take 31 bytes.
  Bytes raw((stride + 1) * size_t(img.height));
  uLongf rawSize = uLongf(raw.size());
  // uncompress sets rawSize to what it wrote. A stream that ends early but cleanly still returns
  // Z_OK, so the size is compared too.
  if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK || rawSize != raw.size())
    throw fail("damaged image data");
  // The filters count the row above the first one as zeros.
  Bytes prev(stride, 0), row(stride);
  img.rgba.resize(size_t(img.width) * size_t(img.height) * 4);
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* line = &raw[size_t(y) * (stride + 1)];
    for (size_t i = 0; i < stride; ++i) {
      // The neighbours are the same channel of the next pixel over, so the step back is a whole
      // pixel. Left of the first pixel they are zero.
      int a = i >= size_t(channels) ? row[i - channels] : 0, b = prev[i],
          c = i >= size_t(channels) ? prev[i - channels] : 0;
      // Indexed by the row's filter byte: none, left, above, average, Paeth.
      int predictor[5] = {0, a, b, (a + b) / 2, Paeth(a, b, c)};
      if (line[0] > 4) throw fail("bad row filter");
      // The sum wraps at 256, as the filters require: 200 + 100 gives 44. The result goes into row
      // because later bytes are predicted from decoded values, not filtered ones.
      row[i] = uint8_t(line[1 + i] + predictor[line[0]]);
    }
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* s = &row[size_t(x) * size_t(channels)];
      uint8_t* d = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
      switch (colorType) {
        case 0: d[0] = d[1] = d[2] = s[0], d[3] = 255; break;
        case 2: d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255; break;
        case 3:
          // Index 5 needs palette bytes 15 to 17, so at least 18 must be there.
          if (size_t(s[0]) * 3 + 2 >= palette.size()) throw fail("palette index out of range");
          std::memcpy(d, &palette[size_t(s[0]) * 3], 3);
          // tRNS may be shorter than the palette; the entries it leaves out are opaque.
          d[3] = s[0] < paletteAlpha.size() ? paletteAlpha[s[0]] : 255;
          break;
        case 4: d[0] = d[1] = d[2] = s[0], d[3] = s[1]; break;
        default: std::memcpy(d, s, 4);
      }
    }
    prev = row;
  }
  return img;
}

// Writes the 40-byte header that precedes the pixels in both the DIB and the alpha image. The four
// zero words at the end complete the 40 bytes that the first field announces.
void InfoHeader(Bytes& out, const TImage& img, int bits, uint32_t imageSize) {
  Le32(out, 40);
  Le32(out, uint32_t(img.width));
  Le32(out, uint32_t(img.height));  // positive: bottom-up rows
  Le16(out, 1);
  Le16(out, uint16_t(bits));
  Le32(out, 0);  // BI_RGB
  Le32(out, imageSize);
  for (int i = 0; i < 4; ++i) Le32(out, 0);
}

// A bitmap resource: info header and bottom-up rows, 24-bit when the artwork
// is opaque (unless asked for 32), else 32-bit with its alpha.
Bytes ToDib(const TImage& img, bool keepAlpha = false) {
  const int bits = img.Opaque() && !keepAlpha ? 24 : 32;
  // DIB rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes, stored as 16.
  const size_t stride = (size_t(img.width) * size_t(bits) / 8 + 3) & ~size_t(3);
  Bytes out;
  InfoHeader(out, img, bits, uint32_t(stride * size_t(img.height)));
  for (int y = img.height - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
      // DIB pixels are blue, green, red, the reverse of rgba's order.
      out.insert(out.end(), {p[2], p[1], p[0]});
      if (bits == 32) out.push_back(p[3]);
    }
    out.resize(start + stride, 0);
  }
  return out;
}

// The alpha image: a zlib stream at level 9 of the length word, the 40-byte
// header and straight BGRA pixels from the bottom row up.
Bytes ToAlphaImage(const TImage& img) {
  // At 4 bytes a pixel the rows are multiples of 4 already, so no padding is counted or written.
  const uint32_t pixels = uint32_t(img.width) * 4 * uint32_t(img.height);
  Bytes plain;
  // The length word counts the header and the pixels but not itself: 56 for a 2 by 2 image.
  Le32(plain, 40 + pixels);
  InfoHeader(plain, img, 32, pixels);
  for (int y = img.height - 1; y >= 0; --y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
      plain.insert(plain.end(), {p[2], p[1], p[0], p[3]});
    }
  // compressBound gives the worst case for the buffer; compress2 then sets size to the real
  // length, and the buffer is cut to it.
  uLongf size = compressBound(uLong(plain.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, plain.data(), uLong(plain.size()), 9) != Z_OK)
    throw std::runtime_error("compression failed");
  out.resize(size);
  return out;
}

// One row of the generated table, its data already in the stored form.
struct TEntry {
  int type;
  std::string name;
  Bytes data;
};

// Builds the text of the generated source: a byte array for each entry, a table that points at the
// arrays, and a static object that registers the table when constructed and unregisters the same
// table when destroyed. Names go into string literals unescaped, which relies on main's check of
// them.
std::string Source(const std::vector<TEntry>& entries) {
  std::ostringstream s;
  s << "// Generated by suite_rescomp: the module's embedded resources.\n#include \"WinResources.h\"\n\nnamespace {\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    s << "const unsigned char kData" << i << "[] = {";
    // A line break comes before every 24th number, starting with the first.
    for (size_t j = 0; j < entries[i].data.size(); ++j) s << (j % 24 ? "" : "\n ") << int(entries[i].data[j]) << ',';
    s << "};\n";
  }
  s << "const TResourceEntry kTable[] = {\n";
  for (size_t i = 0; i < entries.size(); ++i)
    s << "  {" << entries[i].type << ", \"" << entries[i].name << "\", kData" << i << ", sizeof kData" << i << "},\n";
  s << "};\n"
       "struct TRegistration {\n"
       "  TRegistration() { RegisterModuleResources(kTable, sizeof kTable / sizeof kTable[0]); }\n"
       "  ~TRegistration() { UnregisterModuleResources(kTable); }\n"
       "} registration;\n}  // namespace\n";
  return s.str();
}
}  // namespace

// Checks the arguments, converts each file in turn and writes the source last. Any failure arrives
// here as an exception, is printed to stderr and gives exit code 1.
int main(int argc, char** argv) {
  try {
    // The program name and the output path come first, then whole triples, at least one: argc is
    // 5, 8, 11 and so on.
    if (argc < 5 || (argc - 2) % 3 != 0)
      throw std::runtime_error("usage: suite_rescomp OUT.cpp (BITMAP|ALPHA|ICON|RCDATA NAME FILE)...");
    std::vector<TEntry> entries;
    for (int i = 2; i < argc; i += 3) {
      std::string kind = argv[i], name = argv[i + 1], path = argv[i + 2];
      for (char c : name)
        if (!std::isalnum((unsigned char)c) && c != '_')
          throw std::runtime_error("resource name " + name + " must be a plain identifier");
      Bytes file = ReadFile(path);
      // The kind sets both the type number and the conversion. ALPHA and RCDATA share type 10, and
      // ICON asks ToDib for 32 bits even when the artwork is opaque.
      if (kind == "BITMAP") entries.push_back({2, name, ToDib(DecodePng(file, path))});
      else if (kind == "ALPHA") entries.push_back({10, name, ToAlphaImage(DecodePng(file, path))});
      else if (kind == "ICON") entries.push_back({14, name, ToDib(DecodePng(file, path), true)});
      else if (kind == "RCDATA") entries.push_back({10, name, file});
      else throw std::runtime_error("unknown resource kind " + kind);
    }
    std::string text = Source(entries);
    // Opened only after all inputs are converted, so a bad input leaves an earlier output file as
    // it was.
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    // A failed open also leaves the stream in a failed state, so this one test covers it and the
    // write.
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "suite_rescomp: %s\n", e.what());
    return 1;
  }
  return 0;
}
