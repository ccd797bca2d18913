// The converter's client area: a persistent surface that print statements
// write lines of text on.
//
// Every printed line is kept and drawn again whenever the window is
// uncovered. The print position starts at the top-left corner; an item is
// drawn where the previous one ended, a line end moves to the left edge
// one text line down. Nothing moves it up or clears the surface: lines are
// not wrapped and the surface does not scroll, so text beyond the right or
// bottom edge is not seen.
//
// So of each line only the part that can reach the right edge of the
// widest window is kept: as many characters as the narrowest glyph of the
// font fits into the widest window there can be. The rest is only counted.
// A run that prints ninety million record numbers on one line keeps about
// ten kilobytes of it, and a repaint draws only the lines in view.
//
// A conversion prints for as long as it runs, inside one command. Between
// beginRun and endRun the canvas lets the window repaint every refresh
// interval (100 ms) while it prints; events from the user's mouse and
// keyboard, and the window manager's close request, are held back until
// the command has ended, so no other command can start inside the run.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textrec/SlotTable.h"

namespace orvanta::convert {

class Canvas : public QWidget, public textrec::WindowTarget {
 public:
  explicit Canvas(QWidget* parent = nullptr);

  // The print statement's window operations.
  void drawText(std::string_view text) override;
  void endLine() override;

  // The kept part of the printed lines (UTF-8); the last is the one the
  // print position is on, empty when the last statement ended its line.
  const std::vector<std::string>& lines() const { return lines_; }
  // The bytes printed beyond what is kept, over all lines.
  std::uint64_t droppedBytes() const { return dropped_; }
  // A long command begins or ends its printing; see above.
  void beginRun();
  void endRun();
  void setRefreshInterval(std::chrono::milliseconds interval) { refreshInterval_ = interval; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Asks for one repaint however many items are printed before the event
  // loop gets to it.
  void scheduleRepaint();
  // During a run, once per refresh interval: lets pending repaints and
  // window-system events through, holding back the user's input.
  void keepShowing();
  int narrowestGlyph();
  // How many characters of a line are kept: enough to reach the right edge
  // of a window of the widest size a window system offers.
  std::size_t charactersKept();

  std::vector<std::string> lines_{1};
  std::size_t lastLineCharacters_ = 0;  // characters kept of the last line
  std::uint64_t dropped_ = 0;
  bool repaintScheduled_ = false;
  int narrowestGlyph_ = 0;  // pixels; 0 until measured for the current font
  std::size_t charactersKept_ = 0;  // 0 until measured for the current font

  bool running_ = false;
  QElapsedTimer sinceRefresh_;
  std::chrono::milliseconds refreshInterval_{100};
};

}  // namespace orvanta::convert
