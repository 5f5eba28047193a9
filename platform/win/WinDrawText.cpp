// DrawText: lines, word breaks, ellipses, prefixes and alignment in a rectangle.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "WinRaster.h"
#include "WinText.h"

namespace {
// One output line after prefixes are removed; the indices count in the stripped text, not the
// source.
struct TLine {
  std::string text;
  std::vector<size_t> underlined;  // character indices marked with '&'
};

// '&' underlines the next character, "&&" is one '&'.
TLine StripPrefixes(const std::string& s, bool keep) {
  TLine line;
  for (size_t i = 0; i < s.size(); ++i) {
    // "a&b&&c" becomes "ab&c" with index 1 underlined. A '&' at the very end has nothing to mark
    // and stays as text.
    if (!keep && s[i] == '&' && i + 1 < s.size()) {
      if (s[i + 1] != '&') line.underlined.push_back(line.text.size());
      ++i;
    }
    line.text += s[i];
  }
  return line;
}

std::vector<std::string> SplitLines(const std::string& s) {
  // Starts with one line, so empty text still has a line's height, and "a\r\nb\n" gives "a", "b"
  // and an empty last line.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += s[i];
    }
  }
  return lines;
}

// Breaks at spaces so each line fits; a word longer than the width stands alone.
std::vector<std::string> WordBreak(TFontInstance& f, const std::string& s, int width) {
  std::vector<std::string> out;
  std::string line;
  size_t i = 0;
  while (i < s.size()) {
    size_t end = s.find(' ', i);
    if (end == std::string::npos) end = s.size();
    const std::string word = s.substr(i, end - i);
    const std::string joined = line.empty() ? word : line + " " + word;
    // The check for an empty line keeps a too long first word from pushing a blank line before it.
    if (!line.empty() && TextWidth(f, joined) > width) {
      out.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    i = end + 1;
  }
  out.push_back(line);
  return out;
}

// The longest count of 0 .. most whose text fits (none is taken to fit).
// A text's width grows with what it holds, so halving the range finds it in
// a few measurements where dropping a character at a time took one each.
size_t LongestFitting(size_t most, const std::function<bool(size_t)>& fits) {
  size_t low = 0, high = most;
  while (low < high) {
    // Rounds up so that low moves on every fit: with low 3 and high 4 the middle is 4, where
    // rounding down would give 3 and loop forever. Counts above high are known not to fit.
    const size_t middle = low + (high - low + 1) / 2;
    if (fits(middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

std::string EndEllipsis(TFontInstance& f, std::string s, int width, bool wholeWords) {
  const std::string full = s;
  // The dots are measured together with the kept text. When not even they fit, the count is 0 and
  // "..." is returned although it is too wide.
  s.resize(LongestFitting(s.size(), [&](size_t n) { return TextWidth(f, full.substr(0, n) + "...") <= width; }));
  // Goes back to the last space when the text was cut: "one two th" ends as "one two...". Without
  // a space the cut stays inside the word.
  if (wholeWords && s.size() < full.size()) {
    const size_t space = s.rfind(' ');
    if (space != std::string::npos) s.resize(space);
  }
  return s + "...";
}

std::string PathEllipsis(TFontInstance& f, const std::string& s, int width) {
  const size_t slash = s.find_last_of("\\/");
  if (slash == std::string::npos) return EndEllipsis(f, s, width, false);
  // The tail keeps its slash and is never shortened; only the part before it gives way, so
  // "C:\docs\old\a.txt" with 5 characters kept becomes "C:\do...\a.txt".
  const std::string tail = s.substr(slash);
  const size_t kept =
      LongestFitting(slash, [&](size_t n) { return TextWidth(f, s.substr(0, n) + "..." + tail) <= width; });
  return s.substr(0, kept) + "..." + tail;
}
}  // namespace

// Expands tabs, splits into lines, strips prefixes, wraps and shortens, and only then measures and
// paints, so DT_CALCRECT sees the same lines that painting would. Returns the distance from the
// rectangle's top to the end of the text, or 0 without a font, text or rectangle.
int DrawTextExA(HDC dc, char* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  TDC* d = FindDC(dc);
  TFontInstance* font = d ? FontOfDC(*d) : nullptr;
  if (!font || !text || !rect) return 0;
  const std::string source(text, count < 0 ? std::strlen(text) : size_t(count));
  const int leftMargin = params ? params->iLeftMargin : 0, rightMargin = params ? params->iRightMargin : 0;
  RECT area{rect->left + leftMargin, rect->top, rect->right - rightMargin, rect->bottom};
  const int width = area.right - area.left;
  const int lineHeight = font->metrics.tmHeight + (format & DT_EXTERNALLEADING ? font->metrics.tmExternalLeading : 0);

  std::string expanded;
  // Tab length in average characters: the params' value first, then bits 8 to 15 of the format
  // under DT_TABSTOP, else 8.
  const int tabCount = params && params->iTabLength ? params->iTabLength
                       : format & DT_TABSTOP        ? int((format >> 8) & 0xFF)
                                                    : 8;
  for (char ch : source) {
    if (ch != '\t' || !(format & DT_EXPANDTABS)) {
      expanded += ch;
      continue;
    }
    // At least 1, as it divides below. With 8 characters of width 7 a stop is 56, so text 60 wide
    // goes on to (60 / 56 + 1) * 56 = 112.
    const int stop = std::max(1, tabCount * int(font->metrics.tmAveCharWidth));
    const size_t lineStart = expanded.rfind('\n') == std::string::npos ? 0 : expanded.rfind('\n') + 1;
    const int target = (TextWidth(*font, expanded.substr(lineStart)) / stop + 1) * stop;
    // Spaces up to the next stop; a space at least.
    do expanded += ' ';
    while (TextWidth(*font, expanded.substr(lineStart)) < target);
  }

  std::vector<std::string> raw;
  // Line breaks are dropped, not turned into spaces: "a\r\nb" becomes "ab".
  if (format & DT_SINGLELINE) {
    std::string one;
    for (char ch : expanded)
      if (ch != '\r' && ch != '\n') one += ch;
    raw.push_back(one);
  } else {
    raw = SplitLines(expanded);
  }
  std::vector<TLine> lines;
  const bool keepPrefix = format & DT_NOPREFIX;
  for (const std::string& r : raw) {
    TLine stripped = StripPrefixes(r, keepPrefix);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      for (std::string& part : WordBreak(*font, stripped.text, width)) lines.push_back({part, {}});
      // Underline indices count from the start of the whole text, so they are carried over only
      // when a single raw line did not wrap.
      if (raw.size() == 1 && lines.size() == 1) lines.back().underlined = stripped.underlined;
    } else {
      lines.push_back(stripped);
    }
  }
  bool modified = false;
  for (TLine& line : lines) {
    if (TextWidth(*font, line.text) <= width) continue;
    std::string shorter = line.text;
    // The path form wins over the other two flags. With none of them the line stays too long and
    // is left to the clip.
    if (format & DT_PATH_ELLIPSIS) shorter = PathEllipsis(*font, line.text, width);
    else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
      shorter = EndEllipsis(*font, line.text, width, format & DT_WORD_ELLIPSIS);
    // The old indices may point into text that was cut out, so the underlines go with it.
    if (shorter != line.text) line.text = shorter, line.underlined.clear(), modified = true;
  }
  if (modified && (format & DT_MODIFYSTRING) && lines.size() == 1) {
    std::memcpy(text, lines[0].text.c_str(), lines[0].text.size() + 1);
  }

  int widest = 0;
  for (const TLine& line : lines) widest = std::max(widest, TextWidth(*font, line.text));
  const int height = lineHeight * int(lines.size());
  if (params) params->uiLengthDrawn = UINT(source.size());
  if (format & DT_CALCRECT) {
    // The margins are added back, so a later call with the same params has exactly the widest line
    // as its width.
    rect->right = rect->left + leftMargin + widest + rightMargin;
    rect->bottom = rect->top + height;
    return height;
  }

  int y = area.top;
  // Only single-line text is aligned vertically. A 16 high line centred in 40 starts at offset 12,
  // and 28 is returned.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = area.top + (area.bottom - area.top - height) / 2;
    else if (format & DT_BOTTOM) y = area.bottom - height;
  }
  const int offset = y - area.top;
  TCanvas c = CanvasOf(dc);
  // The layout is already known, so the height is answered even when there is nothing to paint on.
  if (!c) return offset + height;
  // Clips to the whole rectangle, margins included, and only ever narrows the clip already there.
  if (!(format & DT_NOCLIP)) c.clip = c.clip.Intersect(c.ToCanvas(*rect));
  TFontInstance* drawn = CanvasFontOf(c);
  if (!drawn) return offset + height;
  for (const TLine& line : lines) {
    const int w = TextWidth(*font, line.text);
    const int x = format & DT_CENTER ? area.left + (width - w) / 2 : format & DT_RIGHT ? area.right - w : area.left;
    const RECT box = c.ToCanvas(RECT{x, y, x + w, y + lineHeight});
    if (!(format & DT_PREFIXONLY)) {
      if (d->state.bkMode == OPAQUE) FillSurfaceRect(c, box, TBrushSource(d->state.bkColor), 0xF0);
      DrawGlyphs(c, *drawn, box.left, box.top, line.text);
    }
    if (!(format & DT_HIDEPREFIX))
      for (size_t i : line.underlined) {
        if (i >= line.text.size()) continue;
        // The underline starts where the text before the character ends. Its row is mapped to the
        // canvas first, so it is one canvas row thick at any scale.
        const int ux = x + TextWidth(*font, line.text.substr(0, i));
        const int uy = c.Y(y + font->metrics.tmAscent + 1);
        FillSurfaceRect(c, RECT{c.X(ux), uy, c.X(ux + font->widths[uint8_t(line.text[i])]), uy + 1},
                        TBrushSource(d->state.textColor), 0xF0);
      }
    y += lineHeight;
  }
  return offset + height;
}

// Without params the margins are zero and the tab length comes from the format or is 8.
int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format) {
  // Windows writes a shortened text back only when asked to.
  return DrawTextExA(dc, const_cast<char*>(text), count, rect, format, nullptr);
}
