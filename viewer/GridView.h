// The Grid tab's overview: a grid inversion's figure (a profile, small
// stereonets on a map, or the SHmax map) drawn by the grid renderer
// (stereonet/GridRender.h), the node chosen framed, and a click on a node
// told as nodeClicked. As NetView, the drawing is kept as an image of the
// view's size and drawn again only when the figure or the size changes.
#pragma once

#include <QWidget>
#include <cstddef>
#include <optional>

#include "CachedPicture.h"
#include "stereonet/GridFigure.h"

namespace orvanta::stereonet {

class GridView : public QWidget {
  Q_OBJECT

 public:
  explicit GridView(QWidget* parent = nullptr);

  void setFigure(GridFigure figure);
  const GridFigure& figure() const { return figure_; }
  // The node framed as the one chosen (nothing: none).
  void setChosen(std::optional<std::size_t> node);
  // The node drawn under a point of the view (gridNodeAt).
  std::optional<std::size_t> nodeAt(QPointF point) const;

  QSize sizeHint() const override { return {600, 600}; }

 signals:
  void nodeClicked(int node);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  GridFigure figure_;
  std::optional<std::size_t> chosen_;
  CachedPicture picture_;  // the figure at the view's size
};

}  // namespace orvanta::stereonet
