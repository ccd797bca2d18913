// The client area of the launcher's window: a plain field with the title
// picture painted unscaled at its top-left corner.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace orvanta::launcher {

class TitlePicture : public QWidget {
 public:
  TitlePicture(QPixmap picture, const QColor& background, QWidget* parent = nullptr);

  const QPixmap& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace orvanta::launcher
