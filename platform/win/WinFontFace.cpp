/*
 * Loads a font file through FreeType and hands out its metrics, advances, kerning and glyph
 * coverage at one size per object. FreeType pulls bytes through a stream callback, which answers
 * from small cached blocks or straight from the file. The stream, the library and the face live in
 * one counted record that the objects made by AnotherSize share with the first. As the face has
 * just one current size, whatever depends on the size goes through Sized first. An object whose
 * load failed keeps a null face, and its methods then return zero or false.
 */
#include "WinFontFace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H

// FreeType would map the whole file; touching its tables would then keep most
// of it resident. Read from the file, it holds only the tables and glyphs
// asked for. It reads a few bytes at a time, going back and forth between a
// glyph's metrics and its outline, so reads go through a few blocks kept here.
struct TFontFace::TFile {
  static constexpr unsigned long kBlock = 8192;
  struct TBlock {
    std::vector<unsigned char> data;
    // A size of 0 marks an empty block: no read of one byte or more fits the range test.
    unsigned long start = 0, size = 0;  // the part of the file held
    unsigned long used = 0;             // when it last served a read
  };
  int fd = -1;
  FT_StreamRec stream{};
  TBlock blocks[4];
  unsigned long reads = 0;

  ~TFile() {
    if (fd >= 0) close(fd);
  }
  // Returns the bytes read, fewer than count at the end of the file or on an error; an interrupted
  // call is repeated.
  unsigned long ReadAt(unsigned long offset, unsigned char* buffer, unsigned long count) const {
    unsigned long done = 0;
    while (done < count) {
      const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<unsigned long>(n);
    }
    return done;
  }
  unsigned long Read(unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (offset >= stream.size) return 0;
    // A request of a block or more goes past the cache, so it pushes out none of the blocks.
    if (count >= kBlock) return ReadAt(offset, buffer, count);
    TBlock* held = nullptr;
    // A block serves a read only when it holds all of it: with bytes 0 to 8191 held, 20 bytes at
    // 8180 end at 8200, so another block is filled from 8180.
    for (TBlock& b : blocks)
      if (offset >= b.start && offset + count <= b.start + b.size) held = &b;
    if (!held) {  // the block used longest ago reads from here on
      held = &blocks[0];
      // Blocks never filled have used 0, below any count given out, so they are taken first.
      for (TBlock& b : blocks)
        if (b.used < held->used) held = &b;
      held->data.resize(kBlock);
      held->start = offset;
      held->size = ReadAt(offset, held->data.data(), std::min(kBlock, stream.size - offset));
    }
    held->used = ++reads;
    // Short only when the fill was: in a file of 10000 bytes, 100 asked for at 9950 yield 50.
    const unsigned long n = std::min(count, held->size - (offset - held->start));
    std::memcpy(buffer, held->data.data() + (offset - held->start), n);
    return n;
  }
  static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 when it can be done
    return static_cast<TFile*>(stream->descriptor.pointer)->Read(offset, buffer, count);
  }
  bool Open(const char* path) {
    fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) return false;
    stream.size = static_cast<unsigned long>(st.st_size);
    // The callback finds its way back through this pointer, so the object must stay at its address
    // while the face is open.
    stream.descriptor.pointer = this;
    stream.read = Read;
    return true;
  }
};

namespace {
FT_Face Face(void* face) { return static_cast<FT_Face>(face); }
FT_Int32 LoadFlags(bool mono, bool render) {
  FT_Int32 flags = mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
  // With the mono target, FT_LOAD_RENDER yields a bitmap of one bit per pixel, otherwise one of
  // grey bytes.
  return render ? flags | FT_LOAD_RENDER : flags;
}
}  // namespace

struct TFontFace::TShared {
  TFile file;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int users = 1;
  // The face goes before its library, and both before the file member, which is destroyed after
  // this body and whose stream the face reads from.
  ~TShared() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {
// The face with this size made current: the sizes of one face take turns.
FT_Face Sized(void* face, void* size) {
  if (Face(face)->size != size) FT_Activate_Size(static_cast<FT_Size>(size));
  return Face(face);
}
}  // namespace

TFontFace::TFontFace(const char* path) {
  auto shared = std::make_unique<TShared>();
  if (FT_Init_FreeType(&shared->library) != 0) return;
  if (!shared->file.Open(path)) return;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &shared->file.stream;
  if (FT_Open_Face(shared->library, &args, 0, &shared->face) != 0) return;
  // Ownership passes to the user count only here; each earlier return lets the unique_ptr free
  // what was opened and leaves this object not loaded.
  shared_ = shared.release();
  face_ = shared_->face;
  size_ = shared_->face->size;
}

std::unique_ptr<TFontFace> TFontFace::AnotherSize() const {
  std::unique_ptr<TFontFace> other(new TFontFace);
  FT_Size size = nullptr;
  if (!face_ || FT_New_Size(Face(face_), &size) != 0) return other;
  // Counted only once the size exists, so a failed call returns an unloaded object that holds no
  // share.
  ++shared_->users;
  other->shared_ = shared_;
  other->face_ = face_;
  other->size_ = size;
  other->ownSize_ = true;
  return other;
}

// The face's own size goes with the face, when its last size goes; another
// size goes here, the face still held.
TFontFace::~TFontFace() {
  if (ownSize_) FT_Done_Size(static_cast<FT_Size>(size_));
  if (shared_ && --shared_->users == 0) delete shared_;
}

bool TFontFace::SetPixelSize(int pixels) {
  return face_ && FT_Set_Pixel_Sizes(Sized(face_, size_), 0, static_cast<FT_UInt>(pixels)) == 0;
}

// At 72 dots per inch a point is a pixel, so em64 is 64ths of a pixel: 800 asks for 12.5.
bool TFontFace::SetEmSize(long em64) { return face_ && FT_Set_Char_Size(Sized(face_, size_), 0, em64, 72, 72) == 0; }

long TFontFace::Ascender() const { return face_ ? Sized(face_, size_)->size->metrics.ascender : 0; }
long TFontFace::Descender() const { return face_ ? Sized(face_, size_)->size->metrics.descender : 0; }
int TFontFace::UnitsPerEm() const { return face_ ? Face(face_)->units_per_EM : 0; }

int TFontFace::CellAscent() const {
  if (!face_) return 0;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(Face(face_), FT_SFNT_OS2));
  // In design units, so no size needs to be current; without an OS/2 table the face's own ascender
  // stands in.
  return os2 ? os2->usWinAscent : Face(face_)->ascender;
}

int TFontFace::CellDescent() const {
  if (!face_) return 0;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(Face(face_), FT_SFNT_OS2));
  // usWinDescent counts downwards as a positive number while FreeType's descender is negative
  // below the baseline, hence the sign change.
  return os2 ? os2->usWinDescent : -Face(face_)->descender;
}

int TFontFace::AverageWidth() const {
  if (!face_) return 0;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(Face(face_), FT_SFNT_OS2));
  return os2 ? os2->xAvgCharWidth : Face(face_)->max_advance_width / 2;
}

unsigned TFontFace::GlyphIndex(unsigned code) const { return face_ ? FT_Get_Char_Index(Face(face_), code) : 0; }

int TFontFace::Kerning(unsigned previous, unsigned glyph) const {
  // Glyph 0 means no glyph, so a caller can pass 0 as previous at the start of a run.
  if (!face_ || !previous || !glyph || !FT_HAS_KERNING(Face(face_))) return 0;
  FT_Vector kern;
  FT_Get_Kerning(Sized(face_, size_), previous, glyph, FT_KERNING_DEFAULT, &kern);
  return static_cast<int>(kern.x >> 6);
}

int TFontFace::Advance(unsigned glyph, bool mono) const {
  if (!face_ || FT_Load_Glyph(Sized(face_, size_), glyph, LoadFlags(mono, false)) != 0) return 0;
  // From 26.6 to whole pixels: 640 becomes 10.
  return static_cast<int>(Face(face_)->glyph->advance.x >> 6);
}

// The face has one glyph slot, which the next load overwrites, so everything is copied to out; on
// failure out is left as it was.
bool TFontFace::Render(unsigned glyph, bool mono, TGlyph& out) const {
  if (!face_ || FT_Load_Glyph(Sized(face_, size_), glyph, LoadFlags(mono, true)) != 0) return false;
  const FT_GlyphSlot slot = Face(face_)->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.advance = static_cast<int>(slot->advance.x >> 6);
  // A glyph without ink, such as a space, ends with empty coverage but still has its advance and
  // returns true.
  out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
  const bool bits = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  for (unsigned row = 0; row < bitmap.rows; ++row)
    for (unsigned col = 0; col < bitmap.width; ++col) {
      // Rows are pitch bytes apart, which can be more than the pixels need.
      const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      // Mono pixels are packed from the high bit down: column 10 is in byte 1, shifted right by 5,
      // and becomes 0 or 255.
      out.coverage[row * bitmap.width + col] = bits ? ((line[col / 8] >> (7 - col % 8)) & 1 ? 255 : 0) : line[col];
    }
  return true;
}
