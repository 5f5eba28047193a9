// Enhanced metafiles: recording DCs over a picture of the frame, the file in
// the standard record layout, reading it back with its records checked, and
// playing it onto any DC through that DC's mapping.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "WinDC.h"
#include "WinFileWriter.h"
#include "WinGdiObjects.h"
#include "WinMetafile.h"
#include "WinMetrics.h"
#include "WinWindowDC.h"

namespace {
// Records drawing into a white 32-bit bitmap and, on closing, turns that bitmap into a metafile of
// three records: header, one stretched DIB, end. CreateEnhMetaFileA ties the new DC to its
// recording in a shared table; CloseEnhMetaFile takes it out again, builds the bytes and keeps
// them under a new handle, by which the copy, query, play and delete calls find them. Files read
// from disk enter the same table only after the record check, and playing relies on it to step
// from record to record. Playing draws stretched-DIB records and steps over other kinds.
constexpr double kHundredthsPerPixel = 2540.0 / 96;  // the reference device is 96 pixels an inch
static_assert(sizeof(ENHMETAHEADER) == 108, "the header record's layout");
constexpr ptrdiff_t kMaxDescription = 4096;
// A header of only 88 bytes stops short of the micrometre size at offsets 100 and 104, so those
// fields may be read only when the header's own size is 108 or more.
constexpr size_t kHeaderSize = 108, kMinHeaderSize = 88, kStretchDibSize = 80, kInfoSize = 40, kEofSize = 20;

// What a recording DC needs until it is closed. The bitmap stays selected in the DC meanwhile;
// previous is what must be selected back before the bitmap is deleted.
struct TMetafileRecording {
  HBITMAP bitmap = 0, previous = 0;
  std::string fileName;
  bool toFile = false;
  // Right and bottom are exclusive here, while the bounds written to the file are inclusive.
  RECT pixels{};  // the frame in reference pixels
  RECT frame{};   // .01 mm
  std::u16string description;
  SIZE reference{};
};

// Owns the bytes of each metafile. Being a std::map, it leaves pointers to one entry valid while
// others are added or erased.
struct TMetafileState {
  std::map<HDC, TMetafileRecording> recordings;
  std::map<HENHMETAFILE, std::vector<uint8_t>> metafiles;
};
TMetafileState& Metafiles() {
  static TMetafileState state;
  return state;
}

// Rounds to the nearest pixel: 2540 hundredths (one inch) give 96, and 1000 give 37.8, so 38.
int MetafilePixels(LONG hundredths) { return int(std::lround(hundredths / kHundredthsPerPixel)); }

// Writes low byte first whatever the host's byte order. There is no bounds check: the caller must
// have sized the buffer.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
// Reads four bytes unchecked, so callers test the length first.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
int32_t GetSigned(const std::vector<uint8_t>& b, size_t at) { return int32_t(Get32(b, at)); }
void PutRect(std::vector<uint8_t>& b, size_t at, const RECT& r) {
  Put32(b, at, uint32_t(r.left)), Put32(b, at + 4, uint32_t(r.top));
  Put32(b, at + 8, uint32_t(r.right)), Put32(b, at + 12, uint32_t(r.bottom));
}

// Header, the frame's pixels as one 32-bit bottom-up stretched DIB, end.
std::vector<uint8_t> MetafileBytes(const TMetafileRecording& r, TSurface& picture) {
  const int w = picture.Width(), h = picture.Height();
  // The description already holds the zero after its last name; the extra character counted here
  // is the closing second zero, which the zero-filled buffer supplies. "A", zero, "B", zero is 4
  // characters, so 10 bytes, padded to 12, and the header grows to 120.
  const size_t descBytes = r.description.empty() ? 0 : (r.description.size() + 1) * 2;
  const size_t header = kHeaderSize + (descBytes + 3) / 4 * 4;
  const size_t bits = size_t(w) * size_t(h) * 4, dib = kStretchDibSize + kInfoSize + bits;
  std::vector<uint8_t> b(header + dib + kEofSize, 0);
  // The bounds include their last pixel: a frame 96 pixels wide from 0 runs from 0 to 95.
  const RECT bounds{r.pixels.left, r.pixels.top, r.pixels.right - 1, r.pixels.bottom - 1};
  Put32(b, 0, EMR_HEADER), Put32(b, 4, uint32_t(header));
  PutRect(b, 8, bounds), PutRect(b, 24, r.frame);
  // Signature, version, length of the whole file and number of records. The length must equal the
  // byte count, or MetafileWellFormed refuses the file on reading.
  Put32(b, 40, ENHMETA_SIGNATURE), Put32(b, 44, 0x10000), Put32(b, 48, uint32_t(b.size())), Put32(b, 52, 3);
  Put16(b, 56, 1);  // the reserved handle 0
  Put32(b, 60, uint32_t(descBytes / 2)), Put32(b, 64, descBytes ? uint32_t(kHeaderSize) : 0);
  // Whole millimetres are coarse: 1280 pixels are 338.67 mm, stored as 339. The micrometre fields
  // below keep 338667.
  const int mmX = int(std::lround(r.reference.cx * 25.4 / 96)), mmY = int(std::lround(r.reference.cy * 25.4 / 96));
  Put32(b, 72, uint32_t(r.reference.cx)), Put32(b, 76, uint32_t(r.reference.cy));
  Put32(b, 80, uint32_t(mmX)), Put32(b, 84, uint32_t(mmY));
  Put32(b, 100, uint32_t(std::lround(r.reference.cx * 25400.0 / 96)));
  Put32(b, 104, uint32_t(std::lround(r.reference.cy * 25400.0 / 96)));
  for (size_t i = 0; i < r.description.size(); ++i) Put16(b, kHeaderSize + 2 * i, uint16_t(r.description[i]));

  const size_t at = header;
  Put32(b, at, EMR_STRETCHDIBITS), Put32(b, at + 4, uint32_t(dib));
  PutRect(b, at + 8, bounds);
  Put32(b, at + 24, uint32_t(r.pixels.left)), Put32(b, at + 28, uint32_t(r.pixels.top));
  // The source origin at offsets 32 and 36 keeps the zeros of the fill, so the whole picture is
  // the source.
  Put32(b, at + 40, uint32_t(w)), Put32(b, at + 44, uint32_t(h));
  Put32(b, at + 48, kStretchDibSize), Put32(b, at + 52, kInfoSize);
  // Both offsets count from the start of this record, not of the file.
  Put32(b, at + 56, uint32_t(kStretchDibSize + kInfoSize)), Put32(b, at + 60, uint32_t(bits));
  Put32(b, at + 64, DIB_RGB_COLORS), Put32(b, at + 68, SRCCOPY);
  Put32(b, at + 72, uint32_t(w)), Put32(b, at + 76, uint32_t(h));
  const size_t info = at + kStretchDibSize;
  // A positive height declares the rows bottom-up, which is why the loop below starts at the last
  // row.
  Put32(b, info, kInfoSize), Put32(b, info + 4, uint32_t(w)), Put32(b, info + 8, uint32_t(h));
  Put16(b, info + 12, 1), Put16(b, info + 14, 32), Put32(b, info + 20, uint32_t(bits));
  uint8_t* out = b.data() + info + kInfoSize;
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x, out += 4) {
      const uint32_t p = picture.Get(x, y);
      out[0] = uint8_t(p), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p >> 16), out[3] = 0;
    }
  const size_t eof = b.size() - kEofSize;
  // No palette entries, though their offset is still given as 16. The last field repeats the
  // record's size.
  Put32(b, eof, EMR_EOF), Put32(b, eof + 4, kEofSize), Put32(b, eof + 12, 16), Put32(b, eof + 16, kEofSize);
  return b;
}

// A metafile is taken only whole: a header that says so, every record inside
// the bytes, four-byte aligned, ending with the end record.
bool MetafileWellFormed(const std::vector<uint8_t>& b) {
  // The length test must come first, as the reads after it are unchecked.
  if (b.size() < kMinHeaderSize || Get32(b, 0) != EMR_HEADER || Get32(b, 40) != ENHMETA_SIGNATURE) return false;
  if (Get32(b, 48) != b.size()) return false;
  size_t at = 0;
  while (at + 8 <= b.size()) {
    const uint32_t type = Get32(b, at), size = Get32(b, at + 4);
    // Comparing with the bytes left, not adding to the position, cannot overflow. A size below 8
    // would not even cover the type and size fields, and zero would keep the loop in place for
    // good.
    if (size < 8 || size % 4 || size > b.size() - at) return false;
    if (at == 0 && size < kMinHeaderSize) return false;
    // Bytes after the end record also make the file malformed.
    if (type == EMR_EOF) return at + size == b.size();
    at += size;
  }
  return false;
}

// The frame in reference pixels, what a target rectangle shows: the header's
// device size over its physical size gives the reference's pixels; the
// micrometre size, where the header has it, is the finer one.
RECT MetafilePicture(const std::vector<uint8_t>& b) {
  // The header's size is tested first, since in a short header offset 100 already belongs to the
  // next record.
  const bool micro = Get32(b, 4) >= kHeaderSize && GetSigned(b, 100) > 0 && GetSigned(b, 104) > 0;
  const int64_t devX = GetSigned(b, 72), devY = GetSigned(b, 76);
  const int64_t umX = micro ? GetSigned(b, 100) : GetSigned(b, 80) * 1000LL;
  const int64_t umY = micro ? GetSigned(b, 104) : GetSigned(b, 84) * 1000LL;
  // Hundredths of a millimetre times 10 are micrometres. A frame 33867 wide on a 1280-pixel device
  // of 338667 micrometres gives 1280 pixels; from the rounded 339 mm it would give 1279. Without
  // usable sizes it falls back to 96 pixels an inch.
  auto pixelsOf = [](int64_t hundredths, int64_t dev, int64_t um) {
    return dev > 0 && um > 0 ? int(std::llround(double(hundredths) * 10 * double(dev) / double(um)))
                             : MetafilePixels(LONG(hundredths));
  };
  return {pixelsOf(GetSigned(b, 24), devX, umX), pixelsOf(GetSigned(b, 28), devY, umY),
          pixelsOf(GetSigned(b, 32), devX, umX), pixelsOf(GetSigned(b, 36), devY, umY)};
}

// Takes the bytes as they come; anything read from outside must pass MetafileWellFormed before
// this.
HENHMETAFILE AddMetafile(std::vector<uint8_t> bytes) {
  const HENHMETAFILE h = HENHMETAFILE(NextGdiHandle());
  Metafiles().metafiles[h] = std::move(bytes);
  return h;
}

// Null for an unknown handle. The pointer lasts until that metafile is deleted.
const std::vector<uint8_t>* MetafileOf(HENHMETAFILE h) {
  auto it = Metafiles().metafiles.find(h);
  return it == Metafiles().metafiles.end() ? nullptr : &it->second;
}

bool WriteMetafileFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  return WriteReplacingFile(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Plays one stretched-DIB record: its bits checked against the record before
// they are read, drawn through a DIB section onto the target rectangle.
void PlayStretchDib(HDC dc, const std::vector<uint8_t>& b, size_t at, size_t size, const RECT& picture,
                    const RECT& target) {
  if (size < kStretchDibSize) return;
  const uint32_t offBmi = Get32(b, at + 48), cbBmi = Get32(b, at + 52), offBits = Get32(b, at + 56),
                 cbBits = Get32(b, at + 60);
  // Each offset is compared with the record's size before it is subtracted, because the unsigned
  // difference would otherwise wrap to a huge number and let the length through.
  if (Get32(b, at + 64) != DIB_RGB_COLORS || cbBmi < kInfoSize || offBmi > size || cbBmi > size - offBmi ||
      offBits > size || cbBits > size - offBits)
    return;
  BITMAPINFO info{};
  std::memcpy(&info.bmiHeader, b.data() + at + offBmi, kInfoSize);
  const BITMAPINFOHEADER& h = info.bmiHeader;
  if (h.biCompression != BI_RGB || (h.biBitCount != 32 && h.biBitCount != 24) || h.biPlanes != 1) return;
  // Widened before the sign is turned, as the lowest 32-bit value has no positive counterpart. A
  // negative height means top-down rows.
  const int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  if (width <= 0 || height <= 0 || width > 1 << 15 || height > 1 << 15) return;
  // Rows are padded to four bytes: 3 pixels of 24 bits are 9 bytes, stored as 12.
  const int64_t stride = (width * h.biBitCount / 8 + 3) / 4 * 4;
  if (int64_t(cbBits) < stride * height) return;
  void* bits = nullptr;
  // Created from the record's own header, the section has the same row order and padding, so the
  // bits can be copied in one piece.
  const HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  if (!dib) return;
  std::memcpy(bits, b.data() + at + offBits, size_t(stride * height));
  const HDC source = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(source, dib);
  // Reference pixels of the record onto the target, by the frame's share.
  const int pw = std::max(1, int(picture.right - picture.left)), ph = std::max(1, int(picture.bottom - picture.top));
  const int tw = target.right - target.left, th = target.bottom - target.top;
  // With a picture from 0 to 96 and a target from 10 to 58, pixel 48 lands on 34. A target whose
  // right lies left of its left mirrors the picture.
  auto mapX = [&](int x) { return target.left + int(std::lround(double(x - picture.left) * tw / pw)); };
  auto mapY = [&](int y) { return target.top + int(std::lround(double(y - picture.top) * th / ph)); };
  const int xd = GetSigned(b, at + 24), yd = GetSigned(b, at + 28), cxd = GetSigned(b, at + 72),
            cyd = GetSigned(b, at + 76);
  // Widths are differences of mapped edges, not scaled widths, so that neighbouring records share
  // an edge after rounding.
  const int x0 = mapX(xd), y0 = mapY(yd);
  StretchBlt(dc, x0, y0, mapX(xd + cxd) - x0, mapY(yd + cyd) - y0, source, GetSigned(b, at + 32), GetSigned(b, at + 36),
             GetSigned(b, at + 40), GetSigned(b, at + 44), Get32(b, at + 68));
  // The section must leave the DC before it is deleted, as GDI does not delete a selected bitmap.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(dib);
}
}  // namespace

// Draws nothing itself: it returns a memory DC whose origin is shifted so that frame coordinates
// land in the bitmap. The caller ends the recording with CloseEnhMetaFile, which also deletes the
// DC.
HDC CreateEnhMetaFileA(HDC reference, const char* fileName, const RECT* frame, const char* description) {
  TMetafileRecording r;
  r.reference = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // A reference DC without a surface, or none at all, leaves the screen's size in place.
  if (TDC* ref = FindDC(reference); ref && ref->surface)
    r.reference = {GetDeviceCaps(reference, HORZRES), GetDeviceCaps(reference, VERTRES)};
  if (frame) {
    r.frame = *frame;
    r.pixels = {MetafilePixels(frame->left), MetafilePixels(frame->top), MetafilePixels(frame->right),
                MetafilePixels(frame->bottom)};
  } else {
    // Without a frame the whole reference device is the picture: 1280 pixels become a frame 33867
    // wide.
    r.pixels = {0, 0, r.reference.cx, r.reference.cy};
    r.frame = {0, 0, LONG(std::lround(r.reference.cx * kHundredthsPerPixel)),
               LONG(std::lround(r.reference.cy * kHundredthsPerPixel))};
  }
  const int w = r.pixels.right - r.pixels.left, h = r.pixels.bottom - r.pixels.top;
  // Refused before any GDI object exists, so there is nothing to release.
  if (w <= 0 || h <= 0 || w > 1 << 15 || h > 1 << 15) return 0;
  // The description is the application's name and the picture's, each ended by a zero.
  if (description) {
    // Bounded, so that a text missing its second zero is cut, not overrun far.
    const char* end = description;
    while ((*end || end[1]) && end - description < kMaxDescription) ++end;
    // Copies up to and including the first of the two closing zeros. Each byte becomes one 16-bit
    // character of the same value, with no code page applied.
    for (const char* c = description; c <= end; ++c) r.description += char16_t(uint8_t(*c));
  }
  r.toFile = fileName != nullptr;
  if (fileName) r.fileName = fileName;
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down.
  info.bmiHeader = {kInfoSize, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  r.bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  if (!r.bitmap) return 0;
  // Nothing drawn shows as white, as the picture of an empty page.
  std::memset(bits, 0xFF, size_t(w) * size_t(h) * 4);
  const HDC dc = CreateCompatibleDC(0);
  r.previous = SelectObject(dc, r.bitmap);
  // Reference pixel (left, top) of the frame is the picture's first pixel.
  FindDC(dc)->origin = {-r.pixels.left, -r.pixels.top};
  Metafiles().recordings[dc] = std::move(r);
  return dc;
}

// Ends the recording in any case: the DC and bitmap are gone even when writing the file fails and
// the answer is 0.
HENHMETAFILE CloseEnhMetaFile(HDC dc) {
  auto it = Metafiles().recordings.find(dc);
  if (it == Metafiles().recordings.end()) return 0;
  TMetafileRecording r = std::move(it->second);
  Metafiles().recordings.erase(it);
  TGdiObject* bitmap = FindGdiObject(r.bitmap, OBJ_BITMAP);
  // The pixels must be read before the bitmap is deleted below.
  std::vector<uint8_t> bytes = MetafileBytes(r, *bitmap->bitmap.surface);
  SelectObject(dc, r.previous);
  DeleteDC(dc);
  DeleteObject(r.bitmap);
  // Written before it is registered, so a failed write leaves no handle behind.
  if (r.toFile && !WriteMetafileFile(r.fileName, bytes)) return 0;
  return AddMetafile(std::move(bytes));
}

// The copy has its own bytes and handle, and outlives the original.
HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE metafile, const char* fileName) {
  const std::vector<uint8_t>* bytes = MetafileOf(metafile);
  if (!bytes) return 0;
  if (fileName && !WriteMetafileFile(fileName, *bytes)) return 0;
  return AddMetafile(*bytes);
}

HENHMETAFILE GetEnhMetaFileA(const char* fileName) {
  if (!fileName) return 0;
  std::FILE* f = std::fopen(fileName, "rb");
  if (!f) return 0;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  // A read error ends the loop just as the end of the file does; the length stored in the header
  // then exposes the cut file.
  return MetafileWellFormed(bytes) ? AddMetafile(std::move(bytes)) : 0;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
  const std::vector<uint8_t>* bytes = MetafileOf(metafile);
  if (!bytes) return 0;
  // With a description the header record is longer than the structure, say 120 bytes, so it is
  // capped at 108. An 88-byte header gives 88, and the remaining fields the caller has room for
  // stay zero.
  const UINT stored = std::min<UINT>(Get32(*bytes, 4), UINT(sizeof(ENHMETAHEADER)));
  if (!header) return UINT(sizeof(ENHMETAHEADER));
  const UINT copied = std::min(size, stored);
  std::memset(header, 0, std::min<size_t>(size, sizeof(ENHMETAHEADER)));
  std::memcpy(header, bytes->data(), copied);
  return copied;
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data) {
  const std::vector<uint8_t>* bytes = MetafileOf(metafile);
  if (!bytes) return 0;
  if (!data) return UINT(bytes->size());
  // All or nothing: a buffer that is too small gets no partial copy.
  if (size < bytes->size()) return 0;
  std::memcpy(data, bytes->data(), bytes->size());
  return UINT(bytes->size());
}

// Answers 1 once the records have been walked, even if one of them was skipped or could not be
// drawn.
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect) {
  const std::vector<uint8_t>* found = MetafileOf(metafile);
  if (!found || !rect || !FindDC(dc)) return 0;
  const std::vector<uint8_t>& b = *found;
  const RECT picture = MetafilePicture(b);
  for (size_t at = 0; at + 8 <= b.size();) {
    const uint32_t type = Get32(b, at), size = Get32(b, at + 4);
    if (type == EMR_EOF) break;
    if (type == EMR_STRETCHDIBITS) PlayStretchDib(dc, b, at, size, picture, *rect);
    at += size;
  }
  return 1;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) { return Metafiles().metafiles.erase(metafile) ? 1 : 0; }

// Reads the file into a temporary metafile, which is deleted again on success and failure alike.
bool WinGdi_MetafileToPng(const char* metafileName, const char* pngName, SIZE* size) {
  const HENHMETAFILE m = GetEnhMetaFileA(metafileName);
  if (!m) return false;
  const RECT picture = MetafilePicture(*MetafileOf(m));
  const int w = picture.right - picture.left, h = picture.bottom - picture.top;
  bool ok = w > 0 && h > 0 && w <= 1 << 15 && h <= 1 << 15;
  if (ok) {
    BITMAPINFO info{};
    info.bmiHeader = {kInfoSize, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    std::memset(bits, 0xFF, size_t(w) * size_t(h) * 4);
    // The target is as large as the picture, so the frame maps pixel for pixel, moved to start at
    // 0.
    const RECT target{0, 0, w, h};
    ok = PlayEnhMetaFile(dc, m, &target) && WinGdi_WriteBitmapPng(bitmap, pngName);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    // Set even when playing or writing failed, but left alone when the frame's size was refused.
    if (size) *size = {w, h};
  }
  DeleteEnhMetaFile(m);
  return ok;
}
