#pragma once
// The progress of a run where a person waits for it. On a terminal's stderr
// it is one line rewritten in place: the analysis, how far it is and the
// time it has taken. It appears only once the run has taken half a second,
// is redrawn at most ten times a second, and is cleared before anything else
// is written to the terminal (a line that has to be said is written above
// it) and when the run ends, so the terminal ends as without it. Headless
// nothing of it reaches the trace or a file: it is for the eyes only. On a
// display the same text goes to an observer (the viewer's window titles).
#include <cstdint>
#include <functional>
#include <string>

class THostProgressLine {
public:
  using TClock = std::function<uint64_t()>;                // milliseconds, any origin
  using TWrite = std::function<void(const std::string&)>;  // raw bytes to the terminal
  using TObserver = std::function<void(const std::string&)>;

  THostProgressLine(TWrite write, TClock clock);

  // The run begins: the elapsed time counts from here; the line is drawn
  // on the terminal only when `terminal` (stderr is one, and not quiet),
  // in at most `columns` - 1 characters (0: no limit).
  void Start(bool terminal, int columns = 0);
  // The run has ended: the line is cleared, the observer hears "".
  void Stop();
  bool Running() const { return running_; }
  // Shown while the run goes, without the terminal.
  void SetObserver(TObserver observer) { observer_ = std::move(observer); }

  // What the status bar hears: its state text, a progress gauge's begin
  // with its caption, its steps of a percent each, and its end.
  void State(const std::string& text);
  void Begin(const std::string& caption);
  void Step();
  void End();

  // A line for the terminal (without its line end): written above the
  // progress line, which then comes back.
  void WriteAbove(const std::string& line);
  // "Transient Analysis 42% (1.3 s)": what the line shows now.
  std::string Text() const;

private:
  void Changed();
  void Clear();
  void Draw();

  TWrite write_;
  TClock clock_;
  TObserver observer_;
  bool running_ = false, terminal_ = false, drawn_ = false, gauge_ = false;
  int columns_ = 0, percent_ = 0;
  uint64_t start_ = 0, lastDraw_ = 0;
  bool everDrawn_ = false;
  std::string state_, caption_;
};

// The host's one progress line, writing to stderr on the real clock.
THostProgressLine& HostProgress();
// A line for the user on stderr (with its line end added), above the
// progress line while one is shown.
void WriteTerminalLine(const std::string& line);
