// The converter's client area: a persistent surface that print statements
// write lines of text on.
//
// Every printed line is kept, one text per line, and drawn again whenever
// the window is uncovered. The print position starts at the top-left
// corner; an item is drawn where the previous one ended, a line end moves
// to the left edge one text line down. Nothing moves it up or clears the
// surface: lines are not wrapped and the surface does not scroll, so text
// beyond the right or bottom edge is not seen. A repaint draws only the
// lines in view and of each only the part that can reach the right edge,
// so a run of a million records (all their numbers on one line) repaints
// as quickly as a short one.
#pragma once

#include <QWidget>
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

  // The printed lines (UTF-8); the last is the one the print position is
  // on, empty when the last statement ended its line.
  const std::vector<std::string>& lines() const { return lines_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Asks for one repaint however many items are printed before the event
  // loop gets to it.
  void scheduleRepaint();

  std::vector<std::string> lines_{1};
  bool repaintScheduled_ = false;
  int narrowestGlyph_ = 0;  // pixels; 0 until measured for the current font
};

}  // namespace orvanta::convert
