/*
 * Keeps the state of a run and turns it into one short text for the terminal, an observer or both.
 * Status calls store what they bring and end in Changed, which decides whether it is time to draw.
 * No timer runs here: the elapsed time moves on when the next call comes.
 */
#include "HostProgressLine.h"
#include <chrono>
#include <cstdio>

namespace {
// Half a second before the line shows: a short run leaves the terminal as it was.
constexpr uint64_t kFirstDrawAfter = 500;
// At most ten redraws a second: a terminal that is drawn to faster only flickers.
constexpr uint64_t kRedrawInterval = 100;
constexpr const char* kClearLine = "\r\x1b[K";

// "7.3 s", "2 min 05 s".
std::string ElapsedText(uint64_t ms) {
  // 7345 ms is 73 tenths and gives "7.3 s"; 125000 ms is 125 seconds and gives "2 min 05 s".
  const uint64_t tenths = ms / 100, seconds = ms / 1000;
  if (seconds < 60) return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
  const uint64_t rest = seconds % 60;
  return std::to_string(seconds / 60) + " min " + (rest < 10 ? "0" : "") + std::to_string(rest) + " s";
}

// At most `columns` - 1 bytes, cut before a whole character: a line as wide
// as the terminal would wrap, and "\r" would no longer reach its start.
std::string Fitted(std::string text, int columns) {
  if (columns <= 1 || text.size() < size_t(columns)) return text;
  // In UTF-8 a byte of the form 10xxxxxx continues a character, so the cut moves back to that
  // character's first byte.
  size_t end = size_t(columns) - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}
}  // namespace

THostProgressLine::THostProgressLine(TWrite write, TClock clock) : write_(std::move(write)), clock_(std::move(clock)) {}

void THostProgressLine::Start(bool terminal, int columns) {
  running_ = true;
  terminal_ = terminal;
  columns_ = columns;
  // lastDraw_ may keep its old value, since it is not looked at until everDrawn_ is true again.
  drawn_ = everDrawn_ = gauge_ = false;
  percent_ = 0;
  state_.clear();
  caption_.clear();
  start_ = clock_();
}

void THostProgressLine::Stop() {
  if (!running_) return;
  Clear();
  running_ = false;
  // An observer that was told nothing, as in a short run, is not told of the end either.
  if (everDrawn_ && observer_) observer_("");
}

void THostProgressLine::State(const std::string& text) {
  // While a gauge is open its caption is shown instead; this text appears once End closes the
  // gauge.
  state_ = text;
  Changed();
}

void THostProgressLine::Begin(const std::string& caption) {
  gauge_ = true;
  caption_ = caption;
  percent_ = 0;
  Changed();
}

void THostProgressLine::Step() {
  if (percent_ < 100) ++percent_;
  Changed();
}

void THostProgressLine::End() {
  gauge_ = false;
  Changed();
}

void THostProgressLine::WriteAbove(const std::string& line) {
  const bool wasDrawn = drawn_;
  Clear();
  write_(line + "\n");
  // Goes through the redraw limit: within 100 ms of the last draw the line stays away until a
  // later change.
  if (wasDrawn) Changed();
}

std::string THostProgressLine::Text() const {
  std::string text = gauge_ ? caption_ : state_;
  if (text.empty()) text = "Running";
  if (gauge_) text += ' ' + std::to_string(percent_) + '%';
  text += " (";
  text += ElapsedText(clock_() - start_);
  text += ')';
  return text;
}

void THostProgressLine::Changed() {
  if (!running_) return;
  const uint64_t now = clock_();
  // With a start at 1000, a change at 1400 is passed over, one at 1500 draws, one at 1550 is
  // dropped and one at 1600 draws. A dropped change is not lost, as the next draw reads the
  // current state.
  if (now - start_ < kFirstDrawAfter || (everDrawn_ && now - lastDraw_ < kRedrawInterval)) return;
  lastDraw_ = now;
  everDrawn_ = true;
  Draw();
}

void THostProgressLine::Clear() {
  if (!drawn_) return;
  write_(kClearLine);
  drawn_ = false;
}

void THostProgressLine::Draw() {
  const std::string text = Text();
  if (terminal_) {
    std::string line = "\r";
    line += Fitted(text, columns_);
    // Erases what a longer text before this one left to the right.
    line += "\x1b[K";
    write_(line);
    drawn_ = true;
  }
  if (observer_) observer_(text);
}

THostProgressLine& HostProgress() {
  static THostProgressLine line(
      [](const std::string& bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        std::fflush(stderr);
      },
      [] {
        using namespace std::chrono;
        // The steady clock does not jump when the system time is set, so the differences taken
        // from it stay true.
        return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
      });
  return line;
}

void WriteTerminalLine(const std::string& line) { HostProgress().WriteAbove(line); }
