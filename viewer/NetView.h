// The client area of the viewer: the figure drawn by the renderer, and the
// record under the pointer shown in a tooltip. The drawing is kept as an
// image of the view's size (CachedPicture.h) and drawn again only when the
// figure or the size changes.
#pragma once

#include <QWidget>
#include <optional>

#include "CachedPicture.h"
#include "stereonet/Figure.h"
#include "stereonet/Renderer.h"

namespace orvanta::stereonet {

class NetView : public QWidget {
 public:
  explicit NetView(QWidget* parent = nullptr);

  void setFigure(Figure figure);
  const Figure& figure() const { return figure_; }
  // What lies under a point of the view, as the tooltip shows it.
  std::optional<Hit> hitAt(QPoint point) const;

  QSize sizeHint() const override { return {700, 700}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  Figure figure_;
  CachedPicture picture_;
};

}  // namespace orvanta::stereonet
